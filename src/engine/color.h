#pragma once
// A colour as the battery stores it: 0x00BBGGRR, red in the lowest byte. Values with the top
// bit set name a system colour (clBtnFace, clHighlight, ...) that maps to the palette.

#include <QColor>
#include <QMetaType>
#include <QString>
#include <optional>

struct Color {
    quint32 value = 0;

    constexpr Color() = default;
    constexpr explicit Color(quint32 v) : value(v) {}

    constexpr bool isSystem() const { return (value & 0x80000000u) != 0; }
    // The on-screen colour; system colours resolve to the station's classic palette.
    QColor toQColor() const;
    // "clRed" style name where one exists, otherwise "0x00BBGGRR".
    QString name() const;
    // Accepts the cl* names and hexadecimal "0x..." or decimal numbers.
    static std::optional<Color> fromName(const QString& text);
    static Color fromQColor(const QColor& c);

    friend constexpr bool operator==(Color a, Color b) { return a.value == b.value; }
};
Q_DECLARE_METATYPE(Color)

namespace colors {
inline constexpr Color Black{0x000000};
inline constexpr Color Maroon{0x000080};
inline constexpr Color Green{0x008000};
inline constexpr Color Olive{0x008080};
inline constexpr Color Navy{0x800000};
inline constexpr Color Purple{0x800080};
inline constexpr Color Teal{0x808000};
inline constexpr Color Gray{0x808080};
inline constexpr Color Silver{0xC0C0C0};
inline constexpr Color Red{0x0000FF};
inline constexpr Color Lime{0x00FF00};
inline constexpr Color Yellow{0x00FFFF};
inline constexpr Color Blue{0xFF0000};
inline constexpr Color Fuchsia{0xFF00FF};
inline constexpr Color Aqua{0xFFFF00};
inline constexpr Color White{0xFFFFFF};
inline constexpr Color ScrollBar{0x80000000};
inline constexpr Color WindowText{0x80000008};
inline constexpr Color Highlight{0x8000000D};
inline constexpr Color BtnFace{0x8000000F};
inline constexpr Color DkShadow3D{0x80000015};
}  // namespace colors
