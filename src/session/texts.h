#pragma once
// What the session's own logic says to the user: the files' names, a file not written, the walk
// test's styles and places. The trend's texts (trend/texts.h) include these.

// The files' suggested names; %1: the unit and the date and time, as below.
inline constexpr char CSV_FILE_NAME[] = "%1.csv";
inline constexpr char CAPTURE_FILE_NAME[] = "Обмен %1.dcap";
inline constexpr char REPORT_FILE_NAME[] = "Протокол настройки %1.pdf";  // %1: unit, date and time
// %1: the unit's name, %2: its address (a transmitter: its letter).
inline constexpr char FILE_RECEIVER[] = "%1 адрес %2";
inline constexpr char FILE_TRANSMITTER[] = "%1 литера %2";

// %1: the file's path, %2: why.
inline constexpr char MSG_FILE_NOT_WRITTEN[] = "Не удалось записать файл\n%1\n%2";

// How the walker crosses.
inline constexpr char WALK_STYLE_UPRIGHT[] = "в рост";
inline constexpr char WALK_STYLE_BENT[] = "пригнувшись";
inline constexpr char WALK_STYLE_CRAWL[] = "ползком";
inline constexpr char WALK_STYLE_RUN[] = "бегом";
inline constexpr char WALK_STYLE_SLOW[] = "медленно";
// The checklist as field practice gives it.
inline constexpr char WALK_PLACE_MIDDLE[] = "Середина участка";
inline constexpr char WALK_PLACE_NEAR_TX[] = "У передатчика (15–20 м)";
inline constexpr char WALK_PLACE_NEAR_RX[] = "У приёмника (15–20 м)";
inline constexpr char WALK_PLACE_DIP[] = "Низина";
inline constexpr char WALK_PLACE_POST[] = "У столба";
