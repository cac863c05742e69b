#pragma once
// A font as the battery describes it: face name, size in points or height in pixels, colour
// and style. Stored in battery files as a map, e.g. {Name: Arial, Height: 19, Color: clRed, Bold: true}.

#include "color.h"

#include <QFont>
#include <QMetaType>
#include <QString>

struct Font {
    Q_GADGET
    Q_PROPERTY(QString Name MEMBER name)
    Q_PROPERTY(int Size MEMBER size)
    Q_PROPERTY(int Height MEMBER height)
    Q_PROPERTY(Color Color MEMBER color)
    Q_PROPERTY(bool Bold MEMBER bold)
    Q_PROPERTY(bool Italic MEMBER italic)
    Q_PROPERTY(bool Underline MEMBER underline)
public:
    QString name = QStringLiteral("MS Sans Serif");
    int size = 8;    // points; used when height is 0
    int height = 0;  // character height in pixels (the framework's negative height), 0: use size
    Color color = colors::Black;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The flash message's default: MS Sans Serif, size 14, red.
    static Font flashDefault() {
        Font f;
        f.size = 14;
        f.color = colors::Red;
        return f;
    }
    // Pixel height on a 96-dpi station.
    int pixelHeight() const { return height > 0 ? height : (size * 96 + 36) / 72; }
    QFont toQFont() const {
        QFont f(name);  // the station maps the battery's face names to installed fonts
        f.setPixelSize(qMax(1, pixelHeight()));
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        return f;
    }
    friend bool operator==(const Font&, const Font&) = default;
};
Q_DECLARE_METATYPE(Font)
