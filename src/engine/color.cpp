/*
 * Converts the stored 0x00BBGGRR colour values to and from Qt colours and to and from text. One
 * table of named values serves both directions of the text form. A second table gives RGB for the
 * system colours, which carry their palette index in the low byte. Names match case-insensitively,
 * and numbers are accepted as 0x or $ hexadecimal or as decimal.
 */
#include "color.h"

#include <array>

namespace {

struct NamedColor {
    const char* name;
    quint32 value;
};

// The framework's standard colour names, including the system colours (top bit set, low
// byte = the system colour index).
constexpr std::array<NamedColor, 47> kNames{{
    {"clBlack", 0x000000},      {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},      {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},       {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},        {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},       {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},      {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},      {"clMedGray", 0xA4A0A0},    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},     {"clNone", 0x1FFFFFFF},     {"clDefault", 0x20000000},
    {"clScrollBar", 0x80000000}, {"clBackground", 0x80000001}, {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003}, {"clMenu", 0x80000004}, {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006}, {"clMenuText", 0x80000007}, {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009}, {"clActiveBorder", 0x8000000A}, {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C}, {"clHighlight", 0x8000000D}, {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},  {"clBtnShadow", 0x80000010}, {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},  {"clInactiveCaptionText", 0x80000013}, {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015}, {"cl3DLight", 0x80000016},
}};

// The classic desktop palette, as RGB, indexed by system colour number.
constexpr std::array<quint32, 25> kSystemRgb{
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1,
};

}  // namespace

QColor Color::toQColor() const {
    if (isSystem()) {
        // Only the low byte picks the palette entry, and an index past the table falls back to
        // black. For example, 0x8000000F gives index 15, which is 0xF0F0F0.
        const quint32 index = value & 0xFF;
        const quint32 rgb = index < kSystemRgb.size() ? kSystemRgb[index] : 0x000000;
        // The palette table is written red-high (0xRRGGBB), the reverse of Color's own byte order,
        // so red is taken from bits 16..23 here.
        return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    return QColor::fromRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

Color Color::fromQColor(const QColor& c) {
    // Alpha is dropped and the top byte stays zero, so the result is never a system colour.
    return Color(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}

QString Color::name() const {
    // The first match wins, so a value listed under two names (clSilver and clLtGray, clGray and
    // clDkGray) always comes back as the earlier name.
    for (const auto& n : kNames)
        if (n.value == value) return QString::fromLatin1(n.name);
    // toUpper also uppercases the prefix, and replace turns it back to lowercase. For example,
    // 0x123ABC prints as 0x00123ABC.
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
}

std::optional<Color> Color::fromName(const QString& text) {
    const QString t = text.trimmed();
    for (const auto& n : kNames)
        if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return Color(n.value);
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Negative decimals down to the 32-bit minimum are accepted and wrap in the quint32 cast, so
    // -16777216 becomes 0xFF000000. Anything else outside 32 bits is refused.
    if (!ok || v < -2147483648LL || v > 0xFFFFFFFFLL) return std::nullopt;
    return Color(quint32(v));
}
