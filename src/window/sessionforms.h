#pragma once
// The operator's session forms as Qt dialogs: TIniForm asks for the subject and session
// before a supervised session, TFinalFrm for the debriefing after it. They only gather
// answers: the checks and what follows from them live with the host, so that headless runs
// answering through `dialog` lines meet the same rules.

#include <QDialog>
#include <QMap>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class TIniForm : public QDialog {
    Q_OBJECT
public:
    explicit TIniForm(QWidget* parent = nullptr);
    // Shows the form modally with `fields` ("edSubject", "lbVersion"); the answers go back
    // into `fields`. Returns the modal result (1 OK, 2 Cancel).
    int ask(QMap<QString, QString>& fields);

private:
    QLineEdit* edSubject_;
    QComboBox* lbVersion_;
};

class TFinalFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFinalFrm(QWidget* parent = nullptr);
    // `fields` brings "edFileName", "Height" and "testname0".. for each restarted test, and
    // receives "edFileName", "edComments", "edID" and "reason0".. (empty: none chosen).
    int ask(QMap<QString, QString>& fields);

private:
    void bnBrowseClick();

    QLineEdit* edFileName_;
    QLineEdit* edComments_;
    QLineEdit* edID_;
    std::vector<QLabel*> testNames_;
    std::vector<QComboBox*> reasons_;
    QWidget* excuses_;
};

// The small "Please Wait..." window that tells the operator what the station is busy with.
class TWaitWindow : public QDialog {
    Q_OBJECT
public:
    explicit TWaitWindow(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};
