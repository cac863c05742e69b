#pragma once
// TMulChoice, the full-screen test window: draws the host's screen model and turns presses,
// moves, releases and keys back into model input. Text entry uses real edit boxes.

#include "host/mulbase.h"

#include <QWidget>
#include <array>
#include <functional>

class QLineEdit;

class TMulChoice : public QWidget {
    Q_OBJECT
public:
    explicit TMulChoice(MulBase& host, QWidget* parent = nullptr);

    // Shows borderless and full screen, or as a normal window for development.
    void present(bool windowed);
    MulBase& host() { return host_; }

    // Keys are handled on release; the operator-key handling is plugged in here.
    std::function<void(QKeyEvent*)> onKeyReleased;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void showEvent(QShowEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;

private:
    void syncFromModel();
    void updateCursor();

    MulBase& host_;
    std::array<QLineEdit*, ScreenModel::kFields> edits_{};
    bool shownOnce_ = false;
};
