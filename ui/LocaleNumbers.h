// LocaleNumbers: numbers as the user types and reads them, and as the table file keeps them.
// The file and the clipboard always write a point as the decimal mark. Where the user's
// locale writes a comma, typed text may use either mark and numbers are shown with the
// comma; a text that may hold a thousands separator is refused, never read as another number.
// In a locale that writes a point, every text passes unchanged.
#pragma once

#include <QLocale>
#include <QString>

/// A typed text in the file's form, or why it was refused.
struct TypedNumber {
    QString text;     // the file's form; empty when refused
    QString problem;  // empty when the text was taken
    bool Refused() const { return !problem.isEmpty(); }
};

/// True when `locale` writes a comma as its decimal mark.
bool UsesDecimalComma(const QLocale& locale);

/// `typed` in the file's form: in a decimal-comma locale its one comma becomes a point; a
/// text with more than one mark, with a separator between digits, or one point followed by
/// exactly three digits after a group of one to three ("1.000", a thousand to a German
/// reader) is refused with a message. Text after the number ("2,5s") is kept as typed.
TypedNumber FileFormOfTypedNumber(const QString& typed, const QLocale& locale = QLocale());

/// A number of the file (`fileText`, one point at most) as the locale writes it: its point
/// becomes the locale's mark. Texts with more than one point or with a comma are shown as
/// they are, so that what is shown always reads back as the same text.
QString ShownNumber(const QString& fileText, const QLocale& locale = QLocale());
