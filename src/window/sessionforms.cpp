/*
 * Qt dialogs for the operator's session forms and the busy notice. Each form builds its widgets
 * once in its constructor and names each input after the key it reads and writes in the field map.
 * ask() loads the map into the widgets, runs the dialog modally and writes the answers back only
 * on OK, returning 1; otherwise it returns 2 and leaves the map untouched. The debriefing form
 * makes a fixed set of restart rows and shows only those the map names. TWaitWindow is a label
 * whose text the caller replaces.
 */
#include "sessionforms.h"
#include "modal.h"
#include "operatorform.h"

#include "results/sessionforms.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ok is the default button, so Enter accepts. The box is wired to accept and reject, which is what
// runModal reports back to ask().
QDialogButtonBox* okCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

TIniForm::TIniForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Test Administration"));
    auto* form = new QFormLayout(this);
    edSubject_ = new QLineEdit(this);
    edSubject_->setObjectName(QStringLiteral("edSubject"));
    lbVersion_ = new QComboBox(this);
    lbVersion_->setObjectName(QStringLiteral("lbVersion"));
    // ask() searches this same list to turn the stored session text back into an index, so both
    // must come from one source.
    lbVersion_->addItems(sessionforms::sessionNumbers());
    form->addRow(QStringLiteral("Subject ID:"), edSubject_);
    form->addRow(QStringLiteral("Session:"), lbVersion_);
    form->addRow(okCancel(this));
    operatorform::fitForFingers(*this);
}

int TIniForm::ask(QMap<QString, QString>& fields) {
    edSubject_->setText(fields.value(QStringLiteral("edSubject")));
    // indexOf gives -1 for an empty session or one not in the list. Index -1 leaves the combo box
    // with nothing selected, and its current text then reads back empty.
    const int index = int(sessionforms::sessionNumbers().indexOf(fields.value(QStringLiteral("lbVersion"))));
    lbVersion_->setCurrentIndex(index);
    edSubject_->setFocus();
    operatorform::centre(*this);
    // Cancel, Escape or closing the window returns 2 and writes nothing back.
    if (runModal(*this) != QDialog::Accepted) return 2;
    fields[QStringLiteral("edSubject")] = edSubject_->text();
    fields[QStringLiteral("lbVersion")] = lbVersion_->currentText();
    return 1;
}

TFinalFrm::TFinalFrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Debriefing"));
    auto* layout = new QVBoxLayout(this);
    auto* file = new QHBoxLayout;
    file->addWidget(new QLabel(QStringLiteral("Save As:"), this));
    edFileName_ = new QLineEdit(this);
    edFileName_->setObjectName(QStringLiteral("edFileName"));
    file->addWidget(edFileName_, 1);
    auto* bnBrowse = new QPushButton(QStringLiteral("Browse"), this);
    bnBrowse->setObjectName(QStringLiteral("bnBrowse"));
    connect(bnBrowse, &QPushButton::clicked, this, &TFinalFrm::bnBrowseClick);
    file->addWidget(bnBrowse);
    layout->addLayout(file);

    auto* excuses = new QGroupBox(QStringLiteral("You restarted following tests, please select the reason for each one:"), this);
    excuses->setObjectName(QStringLiteral("excuses"));
    auto* rows = new QGridLayout(excuses);
    // Every possible row is made once, here. ask() only fills, shows and hides them, so row i is
    // always testNames_[i] beside reasons_[i].
    for (int i = 0; i < sessionforms::kRestartRows; ++i) {
        auto* name = new QLabel(excuses);
        name->setObjectName(QStringLiteral("testname%1").arg(i));
        auto* reason = new QComboBox(excuses);
        reason->setObjectName(QStringLiteral("reason%1").arg(i));
        reason->addItems(sessionforms::restartReasons());
        rows->addWidget(name, i, 0);
        rows->addWidget(reason, i, 1);
        testNames_.push_back(name);
        reasons_.push_back(reason);
    }
    excuses_ = excuses;
    layout->addWidget(excuses);

    auto* form = new QFormLayout;
    edComments_ = new QLineEdit(this);
    edComments_->setObjectName(QStringLiteral("edComments"));
    edID_ = new QLineEdit(this);
    edID_->setObjectName(QStringLiteral("edID"));
    form->addRow(QStringLiteral("Comments:"), edComments_);
    form->addRow(QStringLiteral("Operator's ID:"), edID_);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    operatorform::fitForFingers(*this);
    setMinimumWidth(640);
}

int TFinalFrm::ask(QMap<QString, QString>& fields) {
    edFileName_->setText(fields.value(QStringLiteral("edFileName")));
    edComments_->setText(fields.value(QStringLiteral("edComments")));
    edID_->setText(fields.value(QStringLiteral("edID")));
    int count = 0;
    for (int i = 0; i < sessionforms::kRestartRows; ++i) {
        const QString name = fields.value(QStringLiteral("testname%1").arg(i));
        // A row is shown only when the map names a test for it; count is the number of rows shown.
        const bool shown = !name.isEmpty();
        count += shown;
        testNames_[size_t(i)]->setText(name);
        testNames_[size_t(i)]->setVisible(shown);
        reasons_[size_t(i)]->setVisible(shown);
        reasons_[size_t(i)]->setCurrentIndex(
            int(sessionforms::restartReasons().indexOf(fields.value(QStringLiteral("reason%1").arg(i)))));
    }
    // With no restarted test the whole group is hidden, its question included.
    excuses_->setVisible(count > 0);
    // adjustSize shrinks the dialog to the rows now shown. The height is then the larger of that
    // size hint and the stored Height, which reads as 0 when it is missing or not a number.
    // Example: a size hint of 310 with Height 480 gives 480; with no Height it gives 310.
    adjustSize();
    resize(width(), std::max(sizeHint().height(), fields.value(QStringLiteral("Height")).toInt()));
    operatorform::centre(*this);
    // The operator starts where something is still to be filled in.
    (edID_->text().isEmpty() ? edID_ : edFileName_)->setFocus();
    if (runModal(*this) != QDialog::Accepted) return 2;
    fields[QStringLiteral("edFileName")] = edFileName_->text();
    fields[QStringLiteral("edComments")] = edComments_->text();
    fields[QStringLiteral("edID")] = edID_->text();
    // Only reasons 0 to count - 1 are written back. A reason with no selection goes back as an
    // empty string.
    for (int i = 0; i < count; ++i) fields[QStringLiteral("reason%1").arg(i)] = reasons_[size_t(i)]->currentText();
    return 1;
}

void TFinalFrm::bnBrowseClick() {
    const QFileInfo current(edFileName_->text());
    // The dialog opens in the current name's folder with a name proposed. An empty base name
    // becomes *, and an empty suffix becomes pmb, so s12 is proposed as s12.pmb.
    const QString name = current.completeBaseName().isEmpty() ? QStringLiteral("*") : current.completeBaseName();
    const QString suffix = current.suffix().isEmpty() ? QStringLiteral("pmb") : current.suffix();
    QFileDialog dialog(this, QStringLiteral("Save..."), current.path(),
                       QStringLiteral("Package files (*.pmb);;All files (*.*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix gets .PMB appended by the dialog.
    dialog.setDefaultSuffix(QStringLiteral("PMB"));
    dialog.selectFile(name + QLatin1Char('.') + suffix);
    // The edit box keeps its text when the dialog is cancelled or returns no file. A chosen path
    // is shown with the platform's separators.
    if (runModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edFileName_->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

TWaitWindow::TWaitWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Please Wait..."));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(QStringLiteral("Compressing sound files."), this);
    label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(label_);
    setMinimumWidth(280);
}

void TWaitWindow::setText(const QString& text) { label_->setText(text); }
QString TWaitWindow::text() const { return label_->text(); }
