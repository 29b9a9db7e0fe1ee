#pragma once
// The program's file dialogs. On the site journal's folder a dialog must not read the files it
// lists: a descriptor of the journal opened and closed in this process drops SQLite's locks on
// it, and another program reading the journal then removes the log being written (see
// JournalWriter). The system's dialog, and Qt's own left to itself, read each file's head to
// tell its type; here it is Qt's own, told types by the names alone. Windows keeps its own
// dialog: its locks belong to the handle that took them.
#include <QFileDialog>
#include <QString>

// As QFileDialog's getSaveFileName(): start is a folder, or a file to propose; empty when
// cancelled.
QString askFileToSave(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                      QFileDialog::Options options = {});
// As QFileDialog's getOpenFileName().
QString askFileToOpen(QWidget* parent, const QString& caption, const QString& start, const QString& filter);
