/*
 * Puts the upgrader's questions, messages and download progress on screen. Questions and messages
 * go through the seam's callbacks; BeginProgress creates one progress dialog, the setters update
 * it, and EndProgress hides and releases it.
 */
#pragma once
// The update component's questions, messages and download progress as windows.
#include "info/AutoUpgrader.h"
#include "info/MessageSeam.h"

#include <QPointer>

#include <QProgressDialog>
class QWidget;

class TUpgradeDialogs final : public IUpgradeUi {
public:
    TUpgradeDialogs(QWidget *parent, TMessageSeam seam);
    ~TUpgradeDialogs() override;
    bool AskYesNo(const QString &title, const QString &text) override;
    void ShowMessage(const QString &title, const QString &text) override;
    void BeginProgress(const QString &title, const QString &label, std::function<void()> onCancel) override;
    void SetProgress(qint64 received, qint64 total) override;
    void SetProgressBusy(const QString &label) override;
    void EndProgress() override;

    QProgressDialog *progressDialog() const { return m_progress; }

private:
    QWidget *m_parent;
    TMessageSeam m_seam;
    // QPointer resets itself to null if the dialog is destroyed with its parent, so the null
    // checks in the progress methods still hold.
    QPointer<QProgressDialog> m_progress;
};
