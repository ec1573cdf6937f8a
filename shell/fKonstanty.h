#pragma once
// The constants window: shows and edits the user constants, written in
// expressions with a leading "$" ("$pi"), which the controller keeps
// (KMainProgram::Constants) and the calculations read.
//
// The constants are read from their file whenever the window reads its
// texts with a language file loaded, and written only when the user closes
// the window after a change.
#include "shell/uTandorelForm.h"
#include "shell/uTranslationTable.h"

#include <QString>

class QTreeWidget;
namespace Ui {
class TkonstantyFrm;
}

// Set by every change of the list (add, modify, remove); never reset.
extern bool ConstantsChanged;

class TkonstantyFrm : public KTandorelForm
{
public:
    explicit TkonstantyFrm(QWidget *parent = nullptr);
    ~TkonstantyFrm() override;

    // The constants read anew (KMainProgram::ReadConstants) and shown.
    void NacitajKonstanty();
    // Writes the constants to FileName() when there are any and
    // ConstantsChanged is set, unless the file could not be read. Raises
    // EFCreateError when the file cannot be written.
    void UlozKonstanty();

    void TranslateTexts() override;

    // The rows shown: their IDs and values in list order.
    int Count() const;
    QString Identifier(int index) const;
    QString Value(int index) const;

    // The list view (columns ID, description, value, unit), for tests.
    QTreeWidget *ListView1() const;

    // The constants file (KMainProgram::ConstantsFileName).
    QString FileName() const;
    QString msgDeletingConstant;
    QString msgReallyDelete;
    QString msgRewritingConstant;
    QString msgReallyRewrite;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Every constant of the controller's list as a row.
    void ShowConstants();
    void BtnPouzitClick();
    void BtnNovaClick();
    void BtnOdstranitClick();
    void FitColumns();

    Ui::TkonstantyFrm *ui;
    TTranslationTable m_texts;
};
