#pragma once
// TSprite is the demonstration hand: one picture of an image list drawn above everything else
// on the screen at a position in screen pixels. The window draws it last, so whatever lies
// beneath is untouched and comes back exactly when the sprite moves or hides.

#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

class QPainter;

class TSprite : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QImage> Images READ images WRITE setImages)
public:
    explicit TSprite(QObject* owner = nullptr) : QObject(owner) {}

    const QList<QImage>& images() const { return images_; }
    void setImages(const QList<QImage>& images) { images_ = images; }

    // Puts picture `imageIndex` with its top-left corner at (x, y).
    void Show(int x, int y, int imageIndex);
    // Moves a shown sprite, changing its picture. A hidden sprite stays hidden but keeps the
    // new place and picture, so that a glide of the hidden hand still arrives.
    void Move(int x, int y, int imageIndex);
    void Hide();
    bool IsShown() const { return shown_; }

    QPoint position() const { return position_; }
    int imageIndex() const { return imageIndex_; }
    // The screen area the sprite covers while shown: its position and the picture size.
    QRect area() const;

    // Draws the current picture at the sprite's position, when shown.
    void paint(QPainter& painter) const;

Q_SIGNALS:
    // The screen areas that must be redrawn: where the sprite was and where it is now.
    void moved(QRect oldArea, QRect newArea);

private:
    void relocate(int x, int y, int imageIndex, bool shown);

    QList<QImage> images_;
    QPoint position_;
    int imageIndex_ = 0;
    bool shown_ = false;
};
