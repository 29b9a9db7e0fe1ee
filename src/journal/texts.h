/*
 * The site journal's messages to the user, as format strings whose %1, %2 and %3 markers are
 * filled in before they are shown.
 */
#pragma once
// What the site journal says to the user.

// %1: the journal file, %2: why.
inline constexpr char JOURNAL_NEWER[] =
    "Журнал объекта\n%1\nсоздан более новой версией программы (версия журнала %2, эта программа знает до %3).\n"
    "Журнал не изменён. Откройте его в новой версии программы.";
inline constexpr char JOURNAL_NOT_JOURNAL[] = "Файл\n%1\nне является журналом объекта.";
// %1: the journal file; %2: why it could not be opened.
inline constexpr char JOURNAL_NOT_OPENED[] = "Не удалось открыть журнал объекта\n%1\n%2";
inline constexpr char JOURNAL_NOT_WRITTEN[] = "Не удалось записать в журнал объекта\n%1\n%2";
inline constexpr char JOURNAL_NOT_EXPORTED[] = "Не удалось сохранить копию журнала\n%1\n%2";
inline constexpr char JOURNAL_NOT_MERGED[] = "Не удалось объединить журналы\n%1\n%2";
// Takes no markers, so it can serve as the reason filled into another message.
inline constexpr char JOURNAL_NOT_A_FILE[] =
    "Это не файл, а папка, устройство или канал. Журнал объекта ведётся только в обычном файле.";
// Also takes no markers; it is for a copy whose chosen path is the journal itself or its log.
inline constexpr char JOURNAL_EXPORT_ONTO_ITSELF[] =
    "Это сам журнал объекта или его рабочий файл: копия поверх него погубила бы записи журнала. "
    "Выберите другое имя файла.";
