// The main window's banner and the four panels of each task tab.
#include "mainwindow/MainUnit.h"
#include "webpanels/MainPanelTable.h"
#include "webpanels/WebPanel.h"
#include "webpanels/WebPanelWidgets.h"

#include <QEvent>
#include <QFrame>
#include <QTabWidget>
#include <QTimer>

namespace {
// Starts the first browsers once the window has been painted, so the window shows
// before the engine starts.
class FirstPaintWatcher : public QObject {
public:
    // Parented to the form, so it is deleted with it; the filter is installed at once, before the
    // first paint.
    FirstPaintWatcher(TMainForm *form) : QObject(form), m_form(form) { form->installEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the first paint counts: the filter is removed at once, and returning false lets
        // every paint go on as normal.
        if (o == m_form && e->type() == QEvent::Paint) {
            m_form->removeEventFilter(this);
            // Deferred so the views are made after this paint has finished; the banner and the
            // current tab's panels come first.
            QTimer::singleShot(0, m_form, [f = m_form] { f->CreateTabWebPanels(f->sPageControl1->currentIndex()); });
        }
        return false;
    }

private:
    TMainForm *m_form;
};
} // namespace

void TMainForm::setupWebPanels()
{
    const QString &programDir = m_ctx.vars.ProgramDir;
    m_ctx.AdConfig = ReadAdConfig(m_ctx.vars.DataDir);
    WebPanels = new TMainWebPanelSet(programDir, m_ctx.AdConfig, this);

    // Indexed by the spec's tab, 0..5; the banner's tab -1 never indexes this array.
    QWidget *const tabs[6] = {sTabSheet1, sTabSheet2, sTabSheet3, sTabSheet4, sTabSheet5, sTabSheet6};
    for (size_t i = 0; i < WebPanels->panels().size(); ++i) {
        const MainPanelSpec &entry = MainPanelSpecs[i];
        WebPanel *panel = WebPanels->panels()[i];
        const PanelGeometry g = MainPanelGeometry(entry.size, entry.tab);
        QWidget *clip = nullptr;
        // The banner reuses the existing BannerArea as its clip, so its g.clip is not used.
        if (entry.tab < 0) {
            clip = BannerArea; // already 468 x 21 at 8, 8
        } else {
            clip = new QWidget(tabs[entry.tab]);
            clip->setObjectName(panel->objectName() + QStringLiteral("Clip"));
            clip->setGeometry(g.clip);
        }
        auto *cover = new QFrame(clip);
        cover->setObjectName(QString::fromLatin1(entry.cover));
        cover->setGeometry(g.cover);
        cover->setAutoFillBackground(true);
        if (g.framedCover)
            cover->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        // Panels are attached here, but their views are made only later through EnsureView.
        AttachWebPanel(panel, clip, cover, g.browser, m_ctx.shell);
    }
    WebPanels->NavigateAll();

    // Each tab switch makes that tab's views when it is first shown, and also the banner's.
    connect(sPageControl1, &QTabWidget::currentChanged, this, &TMainForm::CreateTabWebPanels);
    new FirstPaintWatcher(this);
}

void TMainForm::CreateTabWebPanels(int tabIndex)
{
    // Without WebPanelsOn no view is made, not even the banner's.
    if (!WebPanels || !m_ctx.WebPanelsOn) // no engine where nobody asked for it (window tests)
        return;
    // The banner is ensured before the range check, so even an index of -1 (no current tab) still
    // makes it.
    WebPanels->panelsOfTab(-1).front()->EnsureView();
    if (tabIndex < 0 || tabIndex > 5)
        return;
    for (WebPanel *p : WebPanels->panelsOfTab(tabIndex))
        p->EnsureView();
}
