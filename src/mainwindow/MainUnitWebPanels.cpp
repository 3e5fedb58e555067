// The main window's banner and the four panels of each task tab.
#include "mainwindow/MainUnit.h"
#include "webpanels/MainPanelTable.h"
#include "webpanels/WebPanel.h"
#include "webpanels/WebPanelWidgets.h"

#include <QFrame>

void TMainForm::setupWebPanels()
{
    const QString &programDir = m_ctx.vars.ProgramDir;
    m_ctx.AdConfig = ReadAdConfig(m_ctx.vars.DataDir);
    WebPanels = new TMainWebPanelSet(programDir, m_ctx.AdConfig, this);

    QWidget *const tabs[6] = {sTabSheet1, sTabSheet2, sTabSheet3, sTabSheet4, sTabSheet5, sTabSheet6};
    for (size_t i = 0; i < WebPanels->panels().size(); ++i) {
        const MainPanelSpec &entry = MainPanelSpecs[i];
        WebPanel *panel = WebPanels->panels()[i];
        const PanelGeometry g = MainPanelGeometry(entry.size, entry.tab);
        QWidget *clip = nullptr;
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
        // Each browser is made when its tab is first shown, and rests while it is not;
        // without the engine (window tests) the covers stay.
        if (m_ctx.WebPanelsOn)
            AttachWebPanel(panel, clip, cover, g.browser, m_ctx.shell);
    }
    WebPanels->NavigateAll();
}
