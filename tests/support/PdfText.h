#pragma once
#include <QString>

// What pdftotext reads of a PDF, on one line; empty when pdftotext is not installed (the caller
// skips), "pdftotext failed" when it could not read the file.
QString pdfText(const QString& path);
