/*
 * FileFormOfTypedNumber turns typed text into the file's form and refuses ambiguous ones;
 * ShownNumber turns file text into the locale's form. Both return their input unchanged unless the
 * locale's decimal mark is a comma.
 */
#include "LocaleNumbers.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString Refusal(const QString& typed) {
    return QCoreApplication::translate(
               "LocaleNumbers",
               "\"%1\" may hold a thousands separator: type the number without it, with a "
               "comma or a point as the decimal mark (2,5 or 2.5)")
        .arg(typed);
}

bool IsSeparatorBetweenDigits(const QString& text, qsizetype at) {
    // True only when both neighbours are digits; the first and last characters never count as
    // separators.
    return at > 0 && at + 1 < text.size() && text.at(at - 1).isDigit() && text.at(at + 1).isDigit();
}

}  // namespace

bool UsesDecimalComma(const QLocale& locale) {
    return locale.decimalPoint() == QStringLiteral(",");
}

TypedNumber FileFormOfTypedNumber(const QString& typed, const QLocale& locale) {
    if (!UsesDecimalComma(locale)) return {typed, {}};
    const qsizetype commas = typed.count(QLatin1Char(','));
    const qsizetype points = typed.count(QLatin1Char('.'));
    // "2,5" passes with one mark; "1.000,5" has two marks and is refused.
    if (commas + points > 1) return {{}, Refusal(typed)};
    // A space of any kind between digits groups them ("1 000" in French).
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if ((c.isSpace() || c == QChar(0x202F) || c == QChar(0x00A0)) &&
            IsSeparatorBetweenDigits(typed, i))
            return {{}, Refusal(typed)};
    }
    if (points == 1 && locale.groupSeparator() == QStringLiteral(".")) {
        // One to three digits, a point, exactly three digits: a thousand to this reader.
        static const QRegularExpression grouped(
            QStringLiteral("^\\s*[1-9]\\d{0,2}\\.\\d{3}(?!\\d)"));
        // "1.000" and "12.345" are refused. "1.5", "1.0000" and "0.500" pass: the lookahead
        // rejects a fourth digit, and [1-9] excludes a leading zero.
        if (grouped.match(typed).hasMatch()) return {{}, Refusal(typed)};
    }
    QString text = typed;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return {text, {}};
}

QString ShownNumber(const QString& fileText, const QLocale& locale) {
    // "2.5" is shown as "2,5"; "1.2.3" and "2,5" are shown unchanged, because replacing their
    // marks would not read back as the same text.
    if (!UsesDecimalComma(locale) || fileText.count(QLatin1Char('.')) != 1 ||
        fileText.contains(QLatin1Char(',')))
        return fileText;
    QString shown = fileText;
    shown.replace(QLatin1Char('.'), locale.decimalPoint());
    return shown;
}
