/*
 * Holds the user-facing texts of the trend window, the commissioning report, the session list,
 * alignment, the walk test with its noise watch, and the site journal, each as a UTF-8 char array.
 * Callers turn them into QString and fill the numbered markers with QString::arg, as WalkPanel
 * does; the comment above a text names what its markers take. arg() fills markers by number, not
 * by position, so texts that place %4 before %3 still take their values in numeric order. Being
 * inline constexpr, each array has a single definition however many files include this header.
 */
#pragma once
// What the trend window, the session file and the commissioning report say to the user.
#include "session/texts.h"

inline constexpr char TREND_TITLE[] = "График";

// Three chart spans, each a number and a unit separated by a space.
inline constexpr char SPAN_30S[] = "30 с";
inline constexpr char SPAN_2MIN[] = "2 мин";
inline constexpr char SPAN_10MIN[] = "10 мин";

// Captions ending in three dots, while WALK_BB_PLACES uses the single ellipsis character.
inline constexpr char CAPT_BB_SAVE_CSV[] = "Сохранить CSV...";
inline constexpr char CAPT_SB_CAPTURE[] = "Запись обмена...";
inline constexpr char CAPT_BB_REPORT[] = "Протокол...";
// The large view, read from the post: the value in big digits instead of the chart.
inline constexpr char CAPT_SB_LARGE[] = "Крупно";

inline constexpr char TRACE_FIELD[] = "Отклонение уровня поля";
inline constexpr char TRACE_SIGNAL[] = "Сигнал";

// %1: a value in volts (with its unit), %2: a time of day.
inline constexpr char STAT_REST[] = "Уровень покоя: %1";
// Like STAT_REST, each of these takes its value at %1; STAT_SIGNAL and STAT_MAX_HOLD also take %2,
// in brackets.
inline constexpr char STAT_PEAK[] = "Наибольший пик: %1";
inline constexpr char STAT_MARGIN[] = "Запас над порогом: %1";
inline constexpr char STAT_CROSSINGS[] = "Пересечений порога: %1";
inline constexpr char STAT_SIGNAL[] = "Сигнал: %1 (%2)";
inline constexpr char STAT_MAX_HOLD[] = "Максимум: %1 (%2)";  // %2: its zone
// A single dash for a figure with no value, the same character as WALK_NOT_GIVEN.
inline constexpr char STAT_NONE[] = "—";
// Under the field in the large view; %1: the threshold in volts.
inline constexpr char LARGE_THRESHOLD[] = "Порог: %1";

// Three zone names in lower case, so they can sit inside other texts at a marker, as in
// REPORT_ZONE_FLAG and JOURNAL_VALUE_ZONE.
inline constexpr char ZONE_WEAK[] = "недостаточный";
inline constexpr char ZONE_NORMAL[] = "норма";
inline constexpr char ZONE_STRONG[] = "избыточный";

// Two notes shown in place of the chart: one for no unit found yet, one for a transmitter, which
// reports neither field nor signal.
inline constexpr char NOTE_NO_DATA[] = "Извещатель ещё не найден: показывать нечего.";
inline constexpr char NOTE_TRANSMITTER[] = "Передатчик не сообщает уровня поля и сигнала: графика нет.";

inline constexpr char CSV_DIALOG_TITLE[] = "Сохранить запись сеанса";
// File dialog filters in Qt's form: a name followed by its pattern in brackets, with several
// filters joined by ";;" as in CAPTURE_FILTER.
inline constexpr char CSV_FILTER[] = "Таблица CSV (*.csv)";
inline constexpr char CAPTURE_DIALOG_TITLE[] = "Записывать обмен в файл";
inline constexpr char CAPTURE_FILTER[] = "Запись обмена (*.dcap);;Все файлы (*)";

// ---- The commissioning report ----
// Its own texts write volts with the Cyrillic "В", as a document in Russian does.
inline constexpr char REPORT_TITLE[] = "Протокол настройки";
// The same words as REPORT_TITLE, kept as a separate constant, so the dialog's title and the
// document's can differ.
inline constexpr char REPORT_DIALOG_TITLE[] = "Протокол настройки";
inline constexpr char REPORT_LA_SITE[] = "Объект:";
inline constexpr char REPORT_LA_SECTION[] = "Участок:";
inline constexpr char REPORT_LA_INSTALLER[] = "Монтажник:";
inline constexpr char REPORT_LA_CONDITIONS[] = "Условия (погода, грунт, снег):";
inline constexpr char REPORT_LA_SERIALS[] = "Заводские номера:";
inline constexpr char REPORT_LA_HEIGHTS[] = "Высота установки (пер. / пр.):";
inline constexpr char REPORT_LA_LENGTH[] = "Длина участка:";
inline constexpr char REPORT_LA_OVERLAP[] = "Перекрытие с соседними:";
inline constexpr char REPORT_LA_CHECKS[] = "Проверено на ПЦН:";
inline constexpr char REPORT_LA_WITNESS[] = "Представитель заказчика:";
// Starts with a space because it is appended straight after a number, as a spin box suffix is.
inline constexpr char REPORT_DIALOG_METRES[] = " м";
inline constexpr char REPORT_DIALOG_NOT_GIVEN[] = "не указана";
inline constexpr char REPORT_DIALOG_LID_HINT[] =
    "Отмечается программой, когда она видит крышку извещателя открытой, а затем закрытой";
inline constexpr char REPORT_BB_OK[] = "Создать протокол";
inline constexpr char REPORT_BB_CANCEL[] = "Отмена";
inline constexpr char REPORT_FILTER[] = "Документ PDF (*.pdf)";
// The Cyrillic volt unit with a leading space, appended after a number in the report's own texts.
inline constexpr char REPORT_VOLT_UNIT[] = " В";

inline constexpr char REPORT_DATE[] = "Дата";
inline constexpr char TIME_UNKNOWN[] = "неизвестно";
// The masculine form. REPORT_DIALOG_NOT_GIVEN and REPORT_NOT_GIVEN_F carry the feminine ending, so
// each can agree with the noun it follows.
inline constexpr char REPORT_NOT_GIVEN[] = "не указан";
inline constexpr char REPORT_SITE[] = "Объект";
inline constexpr char REPORT_SECTION[] = "Участок";
inline constexpr char REPORT_INSTALLER[] = "Монтажник";

inline constexpr char REPORT_SECTION_PAIR[] = "Пара извещателей";
inline constexpr char REPORT_TRANSMITTER[] = "Передатчик";
inline constexpr char REPORT_RECEIVER[] = "Приёмник";
inline constexpr char REPORT_UNIT[] = "Извещатель";
inline constexpr char REPORT_FIRMWARE[] = "Прошивка";
inline constexpr char REPORT_ADDRESS[] = "Адрес";
inline constexpr char REPORT_LETTER[] = "Литера";
inline constexpr char REPORT_NOT_CONNECTED[] = "не подключался";
// %1: the transmitter's letter, %2: the receiver's.
inline constexpr char REPORT_LETTERS_DIFFER[] =
    "ВНИМАНИЕ: литеры не совпадают (передатчик %1, приёмник %2): пара не работает, пока литеры не совпадут.";
// Together with REPORT_LETTERS_DIFFER and REPORT_LETTERS_UNKNOWN, these are the three results of
// comparing the letters; only the differing one takes markers.
inline constexpr char REPORT_LETTERS_MATCH[] = "Литеры передатчика и приёмника совпадают.";
inline constexpr char REPORT_LETTERS_UNKNOWN[] =
    "Передатчик в этом сеансе работы не подключался: совпадение литер не проверено.";

inline constexpr char REPORT_SECTION_SETTINGS[] = "Настройки приёмника";
inline constexpr char REPORT_THRESHOLD[] = "Порог";
inline constexpr char REPORT_RANGE[] = "Скорость преодоления";
inline constexpr char REPORT_MODE[] = "Режим";

inline constexpr char REPORT_SECTION_ALIGNMENT[] = "Юстировка";
inline constexpr char REPORT_ALIGNMENT_END[] = "Сигнал при окончании юстировки";
inline constexpr char REPORT_ALIGNMENT_NOW[] = "Сигнал (юстировка продолжается)";
inline constexpr char REPORT_ALIGNMENT_MAX[] = "Наибольший сигнал";
// %1: a zone's name.
inline constexpr char REPORT_ZONE_FLAG[] = "%1 — вне нормы";
inline constexpr char REPORT_NO_ALIGNMENT[] = "Юстировка в этом сеансе не проводилась.";
// Remedies for a signal outside the normal zone, one for weak and one for strong.
// REPORT_ALIGN_MAX_PASSED covers a highest signal outside the zone when the final one is inside
// it.
inline constexpr char REPORT_ALIGN_WEAK[] =
    "Сигнал недостаточный: пара не будет надёжно обнаруживать нарушителя. Доверните передатчик и приёмник "
    "друг на друга, проверьте совпадение литер и препятствия в зоне, затем повторите юстировку.";
inline constexpr char REPORT_ALIGN_STRONG[] =
    "Сигнал избыточный: приёмник перегружен, и обнаружение ненадёжно. Немного разверните передатчик или "
    "приёмник с оси, пока сигнал не войдёт в норму, затем повторите юстировку.";
inline constexpr char REPORT_ALIGN_MAX_PASSED[] =
    "Наибольший сигнал вне нормы был при наведении и на итог не влияет: важен сигнал по окончании юстировки, "
    "а он в норме.";

inline constexpr char REPORT_SECTION_WALK[] = "Проверка зоны";
inline constexpr char REPORT_NO_WALK[] = "Проверка зоны в этом сеансе не проводилась.";
inline constexpr char REPORT_WALK_RESULT[] = "Итог";
// Result words. The failing ones here, as elsewhere in this file, are in capitals.
inline constexpr char REPORT_WALK_PASSED[] = "пройдена";
inline constexpr char REPORT_WALK_FAILED[] = "НЕ ПРОЙДЕНА";
// %1: detected, %2: crossings, %3: with the margin, %4: the margin in per cent.
inline constexpr char REPORT_WALK_COUNTS[] = "обнаружено %1 из %2, с запасом не менее %4 % — %3";
inline constexpr char REPORT_WALK_ADVICE[] = "Рекомендуемый порог";
inline constexpr char REPORT_WALK_ADVICE_OTHERS[] = " — для остальных пересечений";
inline constexpr char REPORT_COL_THRESHOLD[] = "Порог";
inline constexpr char REPORT_COL_OUTCOME[] = "Оценка";
// The four grades of a crossing. The legend below explains them, with the margin at %1 in two
// places; arg() replaces every occurrence of the lowest marker, so one call fills both.
inline constexpr char REPORT_OUTCOME_CLEAR[] = "норма";
inline constexpr char REPORT_OUTCOME_THIN[] = "мал запас";
inline constexpr char REPORT_OUTCOME_MISSED[] = "ПРОПУСК";
inline constexpr char REPORT_OUTCOME_NO_ALARM[] = "ОТКАЗ";
// %1: the margin asked for, in per cent.
inline constexpr char REPORT_OUTCOME_LEGEND[] =
    "Оценка: «норма» — тревога, запас не менее %1 %; «мал запас» — тревога, но запас меньше %1 %; "
    "«ПРОПУСК» — поле не превысило порог с запасом, тревоги нет (дело порога); «ОТКАЗ» — поле выше порога "
    "с запасом, а тревоги нет (порогом не исправить).";
// %1: the crossings' numbers, %2: the crossing-speed range set.
inline constexpr char REPORT_NO_ALARM[] =
    "Пересечения без тревоги выше порога (№ %1): порогом это не исправить. Проверьте диапазон скорости "
    "преодоления (установлен: %2), исправность извещателя и способ пересечения, затем пересеките зону там же "
    "ещё раз.";
// %1: the threshold (or thresholds) in force while the walk test ran.
inline constexpr char REPORT_THRESHOLD_WALK[] = "%1 — при проверке зоны";
// A joining piece, with its comma and spaces, between thresholds listed in REPORT_THRESHOLD_WALK's
// %1.
inline constexpr char REPORT_THRESHOLD_THEN[] = ", затем ";
// %1: the threshold set after the walk test.
inline constexpr char REPORT_THRESHOLD_AFTER[] = "; после проверки установлен %1";
// %1: the highest threshold, %2: the lowest.
inline constexpr char REPORT_WALK_ADVICE_VALUE[] = "%1 (подходят от %2 до %1)";
// Stands where the advice range would be when no threshold fits, and says the same as
// WALK_NO_ADVICE's second sentence.
inline constexpr char REPORT_WALK_NO_ADVICE[] = "нет: зона требует юстировки или снижения чувствительности";
inline constexpr char REPORT_REST[] = "Уровень покоя";
inline constexpr char REPORT_WALKER[] = "Испытатель";
// Weight and crouched height each have a form taking %1 and a form for a figure not given.
// WalkPanel stores 0 for not given.
inline constexpr char REPORT_WALKER_KG[] = "%1 кг";
inline constexpr char REPORT_WALKER_NO_KG[] = "масса не указана";
inline constexpr char REPORT_WALKER_CM[] = "рост пригнувшись %1 см";
inline constexpr char REPORT_WALKER_NO_CM[] = "рост не указан";
inline constexpr char REPORT_NOISE[] = "Фон перед проверкой";
// %1: how long, %2: rest level, %3 and %4: its spread, %5: the highest peak, %6: false alarms.
inline constexpr char REPORT_NOISE_VALUE[] =
    "за %1 в зоне никого: покой %2 (разброс %3 … %4), наибольший пик %5, ложных тревог: %6";
// Three forms of a length of time: seconds only, whole minutes, and minutes with seconds at %1 and
// %2.
inline constexpr char REPORT_SPAN_S[] = "%1 с";
inline constexpr char REPORT_SPAN_MIN[] = "%1 мин";
inline constexpr char REPORT_SPAN_MIN_S[] = "%1 мин %2 с";
inline constexpr char REPORT_NOISE_NONE[] = "не записывался";
inline constexpr char REPORT_SECTION_PLACES[] = "Места проверки";
inline constexpr char REPORT_COL_REQUIRED[] = "Обязательное";
inline constexpr char REPORT_COL_CROSSINGS[] = "Пересечений";
inline constexpr char REPORT_YES[] = "да";
inline constexpr char REPORT_NO[] = "нет";
// The state of each checklist place: crossed, required but not crossed, or not required.
inline constexpr char REPORT_PLACE_DONE[] = "пересечено";
inline constexpr char REPORT_PLACE_MISSING[] = "НЕ ПРОВЕРЕНО";
inline constexpr char REPORT_PLACE_SKIPPED[] = "не требуется";
// %1: the required places not crossed.
inline constexpr char REPORT_WALK_MISSING[] = "; не проверено: %1";
// %1: the median, %2 and %3: the spread.
inline constexpr char REPORT_REST_VALUE[] = "%1 (разброс %2 … %3)";
inline constexpr char REPORT_SECTION_WALK_CHART[] = "График проверки зоны";

// Every page's heading and number; %1: the section, %2: the site.
inline constexpr char REPORT_PAGE_HEADING[] = "Протокол настройки · участок: %1 · объект: %2";
// %1 is the page, %2 the page count.
inline constexpr char REPORT_PAGE_OF[] = "стр. %1 из %2";
inline constexpr char REPORT_SERIAL[] = "Заводской номер";
inline constexpr char REPORT_HEIGHT[] = "Высота установки";
inline constexpr char REPORT_LENGTH[] = "Длина участка";
inline constexpr char REPORT_OVERLAP[] = "Перекрытие с соседними участками";
inline constexpr char REPORT_METRES[] = "%1 м";
inline constexpr char REPORT_NOT_GIVEN_F[] = "не указана";
inline constexpr char REPORT_SECTION_CONCLUSION[] = "Заключение";
inline constexpr char REPORT_WALK_LINE[] = "Проверка зоны";
inline constexpr char REPORT_NO_WALK_SHORT[] = "не проводилась";
// The three checks in the conclusion. REPORT_CHECKED and REPORT_NOT_CHECKED are the two states,
// the second in capitals.
inline constexpr char REPORT_CHECK_ALARM[] = "Тревога на ПЦН";
inline constexpr char REPORT_CHECK_LID[] = "Вскрытие (крышка)";
inline constexpr char REPORT_CHECK_POWER[] = "Питание";
inline constexpr char REPORT_CHECKED[] = "проверено";
inline constexpr char REPORT_NOT_CHECKED[] = "НЕ ПРОВЕРЕНО";
// %1: the unit and the time.
// %1: the time of day.
inline constexpr char LID_SEEN_RECEIVER[] = "приёмник, %1";
// Both put the time of day at %1, after the unit's name.
inline constexpr char LID_SEEN_TRANSMITTER[] = "передатчик, %1";
// %1 goes inside the brackets.
inline constexpr char REPORT_LID_SEEN[] = "проверено: крышка открыта и закрыта (%1)";

inline constexpr char REPORT_SECTION_CONDITIONS[] = "Условия";
inline constexpr char REPORT_NO_CONDITIONS[] = "не указаны";
inline constexpr char REPORT_SECTION_SIGNATURES[] = "Подписи";
inline constexpr char REPORT_SIGN_INSTALLER[] = "Монтажник";
inline constexpr char REPORT_SIGN_CUSTOMER[] = "Представитель заказчика";
// A signature line with the name at %1 between slashes; REPORT_SIGN_BLANK is a bare line with no
// name.
inline constexpr char REPORT_SIGN_LINE[] = "________________________  /  %1  /";
inline constexpr char REPORT_SIGN_BLANK[] = "____________________";
// %1: port, %2: bit rate, %3: model code, %4: program version, %5: date and time.
inline constexpr char REPORT_FOOTER[] = "Порт %1, %2 бит/с, код модели %3. Dorvik_M_Wizard %4, %5.";
// From the site journal, where the line is not known: %1 model code, %2 version, %3 date.
inline constexpr char REPORT_FOOTER_JOURNAL[] = "Код модели %1; по журналу объекта. Dorvik_M_Wizard %2, %3.";

// Receiver modes, in lower case.
inline constexpr char MODE_DUTY[] = "дежурный";
inline constexpr char MODE_ALIGNMENT[] = "юстировка";
inline constexpr char MODE_POWER_ON[] = "включение питания";

// ---- The sessions of this run ----
// %1: the unit as the file names give it, %2 and %3: when the session began and ended.
inline constexpr char SESSION_ITEM[] = "%1, %2–%3";
inline constexpr char SESSION_NOW[] = "сейчас";
inline constexpr char SESSION_NONE[] = "Сеанс: извещатель ещё не найден";
// Tooltip for the session list: one session per unit found in this run.
inline constexpr char HINT_SESSIONS[] = "Сеансы этого запуска: по одному на каждый найденный извещатель";

// ---- Alignment ----
inline constexpr char CAPT_BB_RESET_MAX[] = "Сбросить максимум";
// The reset touches only the program's own maximum; nothing is sent to the unit.
inline constexpr char HINT_RESET_MAX[] = "Начать максимум заново с текущего сигнала; извещателю ничего не посылается";

// ---- The walk test ----
inline constexpr char CAPT_SB_WALK[] = "Проверка зоны";
// Tooltip for the walk test: cross at the chosen places, each crossing goes into the table, then
// set the highest threshold that still detects every crossing.
inline constexpr char HINT_WALK[] =
    "Пересекайте зону в выбранных местах: каждое пересечение попадёт в таблицу с пиком, запасом над "
    "порогом и тревогой самого извещателя. Затем ставьте наибольший порог, при котором обнаруживается "
    "каждое пробное пересечение.";
// Labels of WalkPanel's three control rows: place, margin and walker.
inline constexpr char WALK_LA_PLACE[] = "Место:";
inline constexpr char WALK_LA_MARGIN[] = "Запас:";
// A spin box suffix with a leading space, so the number and the suffix do not run together.
inline constexpr char WALK_MARGIN_SUFFIX[] = " % порога";
// bbClear's caption. WALK_CLEAR_YES repeats the word on the destructive button of the question
// WalkPanel asks before clearing.
inline constexpr char WALK_BB_CLEAR[] = "Очистить";
inline constexpr char WALK_CLEAR_TITLE[] = "Проверка зоны";
// %1: the crossings so far.
inline constexpr char WALK_CLEAR_ASK[] =
    "Очистить проверку зоны (пересечений: %1) и начать её заново?\n\n"
    "Очищенная проверка не пропадёт: она останется в журнале объекта с пометкой «очищена».";
inline constexpr char WALK_CLEAR_YES[] = "Очистить";
// The question's reject button, which WalkPanel makes the default.
inline constexpr char WALK_CLEAR_NO[] = "Отмена";
// The places typed in beside the checklist's, the installer's own.
inline constexpr char WALK_PLACES_DEFAULT[] = "";
// %1: the required places not crossed yet.
inline constexpr char WALK_MISSING[] = "Не проверено: %1.";
// bbPlaces' caption; HINT_WALK_PLACES is its tooltip.
inline constexpr char WALK_BB_PLACES[] = "Места…";
inline constexpr char HINT_WALK_PLACES[] = "Список мест проверки зоны: где и как пересекать, какие места обязательны";
inline constexpr char WALK_LA_WALKER[] = "Испытатель:";
// Suffixes with a leading space, so 75 shows as "75" followed by the suffix. WALK_NOT_GIVEN
// replaces the number when the box is at 0.
inline constexpr char WALK_KG_SUFFIX[] = " кг";
inline constexpr char WALK_CM_SUFFIX[] = " см пригнувшись";
inline constexpr char WALK_NOT_GIVEN[] = "—";
// The tooltip of both walker boxes, giving the usual ranges of weight and crouched height.
inline constexpr char HINT_WALKER[] =
    "Масса и рост пригнувшегося испытателя: обычно 50–80 кг и около 0,8–1 м. Попадут в протокол.";
inline constexpr char PLACES_TITLE[] = "Места проверки зоны";
// The hint names F2, double-click and the space bar as the keys for editing.
inline constexpr char PLACES_HINT[] =
    "Где пересекать зону и как. Проверка не пройдена, пока не пересечено каждое обязательное место. "
    "Изменить ячейку — F2 или двойной щелчок; «Обязательно» — пробел.";
inline constexpr char PLACES_COL_NAME[] = "Место";
inline constexpr char PLACES_COL_STYLE[] = "Как";
inline constexpr char PLACES_COL_REQUIRED[] = "Обязательно";
inline constexpr char PLACES_REQUIRED[] = "да";
inline constexpr char PLACES_BB_ADD[] = "Добавить";
inline constexpr char PLACES_BB_REMOVE[] = "Удалить";
inline constexpr char PLACES_BB_DEFAULT[] = "Как принято";
inline constexpr char PLACES_BB_OK[] = "Сохранить";
inline constexpr char PLACES_BB_CANCEL[] = "Отмена";
// The noise watch.
inline constexpr char CAPT_SB_NOISE[] = "Фон";
// %1: minutes and seconds left.
inline constexpr char CAPT_SB_NOISE_LEFT[] = "Фон %1";
// Tooltip for the noise watch: record the field while nobody is in the zone, so any alarm during
// it counts as false.
inline constexpr char HINT_NOISE[] =
    "Перед проверкой зоны: запишите поле, пока в зоне никого нет (обычно 2 мин, в худшую погоду дня). "
    "Каждая тревога за это время — ложная; порог должен быть выше наибольшего пика фона с запасом.";
inline constexpr char NOISE_ASK_TITLE[] = "Фон";
// Asks for the length in seconds; NOISE_BB_START and NOISE_BB_CANCEL are its buttons.
inline constexpr char NOISE_ASK[] = "Сколько секунд записывать фон? В зоне никого не должно быть.";
inline constexpr char NOISE_BB_START[] = "Начать";
inline constexpr char NOISE_BB_CANCEL[] = "Отмена";
// %1: the time left.
inline constexpr char NOISE_RUNNING[] = "Фон: в зоне никого, осталось %1.";
// %1: how long, %2: rest level, %3 and %4: its spread, %5: the highest peak, %6: false alarms.
inline constexpr char NOISE_FIGURES[] = "Фон за %1: покой %2 (%3–%4), наибольший пик %5, ложных тревог: %6.";
// Headers of the six crossing columns, in the order of WalkPanel's table. leastWidth adds 16
// pixels to each header's width.
inline constexpr char WALK_COL_NUMBER[] = "№";
inline constexpr char WALK_COL_TIME[] = "Время";
inline constexpr char WALK_COL_PLACE[] = "Место";
inline constexpr char WALK_COL_PEAK[] = "Пик";
inline constexpr char WALK_COL_MARGIN[] = "Запас";
inline constexpr char WALK_COL_ALARM[] = "Тревога";
// %1: the delay in seconds.
inline constexpr char WALK_ALARM_YES[] = "да, %1 с";
// The alarm column's other states: yes with no delay known, no for an ended crossing, and the
// ellipsis while a crossing is under way.
inline constexpr char WALK_ALARM_YES_NO_DELAY[] = "да";
inline constexpr char WALK_ALARM_NO[] = "НЕТ";
inline constexpr char WALK_UNDER_WAY[] = "…";
// The three lines refresh shows before the first crossing: learning the rest level, ready, or
// stopped.
inline constexpr char WALK_LEARNING[] = "Определяется уровень покоя: не входите в зону пару секунд.";
inline constexpr char WALK_READY[] = "Пересекайте зону: каждое пересечение появится в таблице.";
inline constexpr char WALK_STOPPED[] = "Проверка зоны остановлена.";
// %1: crossings, %2: the margin asked for, in per cent.
inline constexpr char WALK_PASSED[] = "Проверка пройдена: все пересечения (%1) обнаружены с запасом не менее %2 %.";
// %1: detected, %2: crossings, %3: of them with the margin, %4: the margin in per cent.
inline constexpr char WALK_FAILED[] =
    "Проверка не пройдена: обнаружено %1 из %2, из них с запасом не менее %4 % — %3.";
// %1: crossings, %2: the margin asked for, in per cent.
inline constexpr char WALK_FAILED_PLACES[] =
    "Проверка не пройдена: все пересечения (%1) обнаружены с запасом не менее %2 %, но не все места.";
// %1: the highest threshold, %2: the lowest.
inline constexpr char WALK_ADVICE[] = "Рекомендуемый порог: %1 (подходят от %2 до %1).";
// %1: the weakest crossing's peak, %2: the rest level's highest.
inline constexpr char WALK_NO_ADVICE[] =
    "Ни один порог не подходит: слабейшее пересечение (%1) и уровень покоя (до %2) не разделить с запасом. "
    "Зона требует юстировки или снижения чувствительности извещателя.";
// %1: the crossings' numbers.
inline constexpr char WALK_NO_ALARM[] =
    "Пересечения без тревоги выше порога (№ %1): порогом это не исправить — проверьте диапазон скорости "
    "преодоления, сам извещатель и способ пересечения, затем пересеките зону там же ещё раз.";
// The advice label's tooltip. The 10 % it names is field practice; the spin box's starting value
// comes from WalkTest.
inline constexpr char WALK_PRACTICE[] =
    "Ставьте наибольший порог, при котором обнаруживается каждое пробное пересечение: так меньше ложных "
    "тревог. Запас 10 % покрывает разницу между проходами одного человека.";

// ---- The site journal ----
inline constexpr char JOURNAL_LA_SECTION[] = "Участок:";
// The prompt for a section's name, with its tooltip below.
inline constexpr char JOURNAL_SECTION_ASK[] = "Название или номер участка этого извещателя";
inline constexpr char HINT_SECTION[] =
    "Участок периметра, к которому относится извещатель: под ним сеанс попадёт в журнал объекта. "
    "В следующий раз программа предложит его сама";
inline constexpr char CAPT_BB_SITE[] = "Объект...";
inline constexpr char HINT_SITE[] = "Выбрать или создать файл журнала объекта";
inline constexpr char CAPT_BB_JOURNAL[] = "Журнал объекта";
inline constexpr char JOURNAL_TITLE[] = "Журнал объекта";
inline constexpr char JOURNAL_DIALOG_TITLE[] = "Журнал объекта";
inline constexpr char JOURNAL_FILTER[] = "Журнал объекта (*.journal);;Все файлы (*)";
// Two default journal file names, each with the extension that JOURNAL_FILTER matches.
inline constexpr char JOURNAL_FILE_NAME[] = "Объект.journal";
inline constexpr char JOURNAL_DEFAULT_FILE[] = "Журнал.journal";
// Shown when a chosen name holds a line break.
inline constexpr char JOURNAL_NAME_LINE_BREAK[] =
    "Имя файла журнала не может содержать перевод строки. Выберите другое имя.";
// %1: the journal's file.
inline constexpr char JOURNAL_FILE_LINE[] = "Журнал: %1";
inline constexpr char JOURNAL_OFF[] = "Журнал объекта не ведётся: %1";
// %1: the journal file.
inline constexpr char JOURNAL_REOPENED[] =
    "Файлы журнала объекта\n%1\nудалены или заменены другой программой, пока эта программа в него писала "
    "(так поступает программа, которая читает журнал и закрывает его последней).\n"
    "Журнал открыт заново, все сеансы этого запуска записаны в него ещё раз.\n\n"
    "Чтобы смотреть журнал в другой программе во время работы, откройте в ней копию: кнопка «Экспорт...» в окне журнала.";
// Begins with two line breaks, so it can be appended to another message as a paragraph of its own.
inline constexpr char JOURNAL_GOES_ON[] = "\n\nРабота продолжается без журнала объекта.";

inline constexpr char JOURNAL_COL_SECTION[] = "Участок";
inline constexpr char JOURNAL_COL_TRANSMITTER[] = "Передатчик";
inline constexpr char JOURNAL_COL_RECEIVER[] = "Приёмник";
inline constexpr char JOURNAL_COL_ALIGNMENT[] = "Юстировка";
inline constexpr char JOURNAL_COL_WALK[] = "Проверка зоны";
inline constexpr char JOURNAL_COL_THRESHOLD[] = "Порог";
// %1: the unit, %2: its letter.
inline constexpr char JOURNAL_UNIT[] = "%1, литера %2";
// Stands in for an empty section name.
inline constexpr char JOURNAL_NO_SECTION[] = "(участок не указан)";
// %1: the highest signal and its zone, %2: the latest.
inline constexpr char JOURNAL_ALIGNMENT[] = "макс. %1, посл. %2";
// A value followed by its zone in brackets, the form JOURNAL_ALIGNMENT's markers describe.
inline constexpr char JOURNAL_VALUE_ZONE[] = "%1 (%2)";
// %1: the date.
inline constexpr char JOURNAL_WALK_PASSED[] = "пройдена %1";
// Both walk results take the date at %1; the failed one is in capitals.
inline constexpr char JOURNAL_WALK_FAILED[] = "НЕ ПРОЙДЕНА %1";
inline constexpr char JOURNAL_WALK_NONE[] = "не проверено";
// The required places of a section's walk test: %1 those crossed, or those not.
inline constexpr char SITE_PLACES_DONE[] = "Пересечены: %1";
// The counterpart of SITE_PLACES_DONE: the required places not yet crossed.
inline constexpr char SITE_PLACES_MISSING[] = "Не проверено: %1";
inline constexpr char JOURNAL_MISMATCH[] = "Литеры передатчика и приёмника не совпадают";
inline constexpr char JOURNAL_NEIGHBOUR[] = "Та же литера на соседнем участке";
inline constexpr char JOURNAL_ONLY_OPEN[] = "Только не проверено / не пройдено";
inline constexpr char CAPT_BB_EXPORT[] = "Экспорт...";
inline constexpr char CAPT_BB_MERGE[] = "Объединить...";
inline constexpr char CAPT_BB_SITE_REPORT[] = "Отчёт PDF...";
inline constexpr char JOURNAL_EXPORT_TITLE[] = "Копия журнала объекта";
inline constexpr char JOURNAL_MERGE_TITLE[] = "Объединить с журналом";
// %1: sessions taken in.
inline constexpr char JOURNAL_MERGED[] = "Добавлено сеансов: %1";
// A line break comes before the saved copy's path at %1.
inline constexpr char JOURNAL_EXPORTED[] = "Копия журнала сохранена:\n%1";
inline constexpr char SITE_REPORT_TITLE[] = "Журнал объекта";
inline constexpr char SITE_REPORT_FILE_NAME[] = "Журнал объекта %1.pdf";  // %1: date
// %1: the date and time it was made, %2: the journal's file.
inline constexpr char SITE_REPORT_SUBTITLE[] = "Составлен %1 по журналу %2";
// %1: the site's name.
inline constexpr char SITE_REPORT_SITE[] = "Объект: %1";
