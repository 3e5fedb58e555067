/*
 * Tests for the feedback and about dialogs, the message-box seam and the info unit's menu hooks.
 * Ctx gives every test the same example home, feedback and mail links, and each click goes through
 * its shell fake, whose calls read "mail <address>" or "web <url>". Clicks are synthetic mouse
 * events sent straight to a widget. Modal dialogs are checked by a zero-delay timer armed before
 * the call that opens them: it fires inside the dialog's own event loop, inspects the active modal
 * widget and closes it so the call returns.
 */
#include "app/ProgramWiring.h"
#include "info/AboutUnit.h"
#include "info/InfoUnit.h"
#include "info/ServerUnit.h"
#include "info/WebLabel.h"
#include "services/AppContext.h"
#include "platform/Shell.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QLabel>
#include <QAbstractButton>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Fixed example values for the four link variables, so captions and recorded shell calls can be
// matched against known strings.
struct Ctx : TestContext {
    Ctx()
    {
        ctx.vars.HomePageUrl = QStringLiteral("http://home.example");
        ctx.vars.SupportMail = QStringLiteral("help@example.cn");
        ctx.vars.FeedbackPageUrl = QStringLiteral("http://feedback.example");
        ctx.vars.SecondMail = QStringLiteral("biz@example.cn");
    }
};

// Sends a left-button press and then a release at the widget's centre straight to it with
// sendEvent, so no running event loop or real pointer is needed.
void Click(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// Runs the hook, which shows a dialog modally, and reports what was on screen before closing it.
template <class D, class F>
void WhileShownModally(const std::function<void()> &hook, F look)
{
    bool seen = false;
    // Fires only once the hook's modal loop is running, so activeModalWidget is then the dialog;
    // rejecting it ends that loop. If no dialog of type D is up, seen stays false and the test
    // fails.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (d) {
            seen = true;
            look(d);
            d->reject();
        }
    });
    // Blocks until the timer above has closed the dialog.
    hook();
    EXPECT_TRUE(seen);
}
} // namespace

TEST(ServerForm, ShowsItsTextAndOpensMailAndFeedbackPage)
{
    Ctx c;
    TServerForm f(c.ctx);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("咨询反馈"));
    EXPECT_EQ(f.size(), QSize(340, 185));
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.Label1->text(),
              QStringLiteral("您的意见和建议，是软件前进的动力！\n\n欢迎您提出宝贵意见和建议！\n\n"
                             "您留下的每个字都将被用来改善我们的服务。\n\n您也可以与我们的客服邮箱联系："));
    EXPECT_EQ(f.Button1->text(), QStringLiteral("在线咨询反馈"));
    EXPECT_GT(f.sWebLabel1->y(), f.Label1->y());
    f.show();
    EXPECT_EQ(f.sWebLabel1->caption(), QStringLiteral("help@example.cn"));
    // The label and the button are clicked in this order, so the recorded calls must be the mail
    // address first and then the feedback page.
    Click(f.sWebLabel1);
    Click(f.Button1);
    EXPECT_EQ(c.shell.calls, (QStringList{QStringLiteral("mail help@example.cn"), QStringLiteral("web http://feedback.example")}));
    // The link is refreshed at every show.
    f.hide();
    // Changed while the form is hidden: the caption can only follow if show reads the variable
    // again.
    c.ctx.vars.SupportMail = QStringLiteral("new@example.cn");
    f.show();
    EXPECT_EQ(f.sWebLabel1->caption(), QStringLiteral("new@example.cn"));
}

TEST(AboutForm, ShowsItsTextAndOpensItsThreeLinks)
{
    Ctx c;
    TAboutForm f(c.ctx);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("关于我们"));
    EXPECT_EQ(f.size(), QSize(240, 219));
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_EQ(f.Label1->text(), QStringLiteral("软件名称：青雀日程助手\n\n产品版本：3.25版\n\n\n\n官方网站：\n\n客户服务：\n\n商务合作："));
    f.show();
    EXPECT_EQ(f.sWebLabel1->caption(), QStringLiteral("http://home.example"));
    EXPECT_EQ(f.sWebLabel2->caption(), QStringLiteral("help@example.cn"));
    EXPECT_EQ(f.sWebLabel3->caption(), QStringLiteral("biz@example.cn"));
    // Beside their lines, in order, right of the captions.
    EXPECT_LT(f.sWebLabel1->y(), f.sWebLabel2->y());
    EXPECT_LT(f.sWebLabel2->y(), f.sWebLabel3->y());
    EXPECT_GT(f.sWebLabel1->x(), f.Label1->x());
    EXPECT_LE(f.sWebLabel3->geometry().bottom(), f.height());
    for (TWebLabel *l : {f.sWebLabel1, f.sWebLabel2, f.sWebLabel3})
        Click(l);
    EXPECT_EQ(c.shell.calls, (QStringList{QStringLiteral("web http://home.example"), QStringLiteral("mail help@example.cn"),
                                          QStringLiteral("mail biz@example.cn")}));
    // Same check as for the feedback form, on the third link.
    f.hide();
    c.ctx.vars.SecondMail = QStringLiteral("deal@example.cn");
    f.show();
    EXPECT_EQ(f.sWebLabel3->caption(), QStringLiteral("deal@example.cn"));
}

TEST(AboutForm, LinksWithoutABrowserSayWhereToGo)
{
    Ctx c;
    // Without a browser, a web link shows a message box naming the address, and the shell is never
    // called.
    c.shell.browser = false;
    TAboutForm about(c.ctx);
    TServerForm feedback(c.ctx);
    QStringList said;
    auto answerTheBox = [&] {
        // Each call arms exactly one timer, so it is repeated before every action that opens a
        // box.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                said << box->text();
                box->accept();
            }
        });
    };
    answerTheBox();
    about.sWebLabel1Click();
    answerTheBox();
    feedback.Button1Click();
    const QString head = QString::fromUtf16(u"未找到可用的浏览器，请手动访问：");
    // The home page link and the feedback button each produce one box, in that order.
    EXPECT_EQ(said, (QStringList{head + c.ctx.vars.HomePageUrl, head + c.ctx.vars.FeedbackPageUrl}));
    EXPECT_TRUE(c.shell.calls.isEmpty());
}

TEST(MessageBoxSeam, ShowsPlainTextWithOrdinaryLineBreaks)
{
    const TMessageSeam seam = MessageBoxSeam();
    QString shown;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
    // The "\r\n" passed in must reach the box as a plain "\n".
    seam.Inform(nullptr, QStringLiteral("青雀日程助手"), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(shown, QStringLiteral("青雀日程助手|第一行\n第二行"));

    bool answer = false;
    // Clicks Yes inside Ask's modal loop, so Ask must return true.
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer = seam.Ask(nullptr, QStringLiteral("程序更新"), QStringLiteral("是否现在更新？"));
    EXPECT_TRUE(answer);
}

TEST(InfoUnit, MenuHooksShowTheDialogsModallyOverTheMainWindow)
{
    Ctx c;
    QWidget mainWindow;
    mainWindow.resize(644, 388);
    // Shown first, so the dialogs can be checked as modal over a visible parent window.
    mainWindow.show();
    TInfoUnit info(c.ctx, &mainWindow, {}, nullptr);
    WireInfo(c.ctx, info);
    // Emitting the request must show the info unit's own ServerForm, parented to the main window,
    // with the support mail as its link.
    WhileShownModally<TServerForm>([&] { emit c.ctx.requests.feedbackDialogRequested(); }, [&](TServerForm *d) {
        EXPECT_EQ(d, info.ServerForm());
        EXPECT_EQ(d->parentWidget(), &mainWindow);
        EXPECT_EQ(d->sWebLabel1->caption(), QStringLiteral("help@example.cn"));
    });
    WhileShownModally<TAboutForm>([&] { emit c.ctx.requests.aboutDialogRequested(); }, [&](TAboutForm *d) {
        EXPECT_EQ(d, info.AboutForm());
        EXPECT_EQ(d->sWebLabel1->caption(), QStringLiteral("http://home.example"));
    });
}
