#pragma once
// The desktop note: a picture, a rounded panel holding today's free text, and
// two web strips, lying on the desktop beneath ordinary windows.
#include "services/AppContext.h"
#include "platform/TextCodec.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPoint>
#include <QRegion>
#include <QWidget>
#include <functional>
#include <climits>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTimer;

// The rounded panel with its caption and gradient.
class TAdvSmoothPanel : public QWidget {
    Q_OBJECT
public:
    explicit TAdvSmoothPanel(QWidget *parent = nullptr);
    QString Caption;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override; // not a drag handle
};

class TTodayForm : public QWidget, public INoteKeeping {
    Q_OBJECT
public:
    explicit TTodayForm(TAppContext &ctx, QWidget *parent = nullptr);
    ~TTodayForm() override;

    // Writes the text (when it changed) and the three heights; false when the text could
    // not be written: the note then shows "未保存" and keeps the text.
    // Does nothing (and succeeds) until the note has read its file once.
    bool SaveNote();
    // The save of a quit the user asked for: when the text cannot be written, asks
    // whether to quit anyway. False: stay.
    bool ConfirmQuit();
    // The save of an ending that cannot ask (logout, shutdown, restart): when the text
    // cannot be written it goes to a fallback file in FallbackFolder, reported at the next start.
    bool SaveForEnd();
    // The note's answers to the program's endings.
    bool SaveNoteForEnd() override { return SaveForEnd(); }
    bool MayQuit() override { return ConfirmQuit(); }
    bool unsaved() const { return m_dirty; }
    QString lastFallbackFile() const { return m_fallbackFile; }

    // Seams: the question and the notices. FallbackFolder: where fallback files go and
    // are looked for at the first show (the program sets the user's home; when empty they
    // still go to the home folder, but none are looked for).
    std::function<bool(const QString &text)> AskQuitAnyway;
    std::function<void(const QString &text)> Inform;
    QString FallbackFolder;
    // Autosave timing (ms): after typing stops, and at the latest while typing goes on.
    int SaveIdleMs = 2000;
    int SaveMaxMs = 10000;
    // Shows the note (reading its file and settings when it was hidden) and raises it.
    void ShowNote();

    // The sizing rule over the text as it is displayed now.
    void FitNoteHeight();
    // Stops counting once past limit.
    int displayLineCount(int limit = INT_MAX) const;

    // The font command after the dialog was confirmed.
    void applyChosenFont(const QFont &font, const QColor &color);

    // Menu handlers.
    void N1Click();
    void N2Click();
    void N3Click();
    void N5Click();
    void colourClick(int number); // N7Click .. N13Click
    void skinClick(int number);   // N15Click .. N18Click, N20Click

    int NoteColor = 1;
    bool seeThrough() const { return m_seeThrough; }
    QColor formColor() const { return m_formColor; }
    QString pictureFile() const { return m_pictureFile; }

    // ---- parts
    QPlainTextEdit *Memo1 = nullptr;
    TAdvSmoothPanel *AdvSmoothPanel1 = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *web2Panel = nullptr;
    QWidget *Panel3 = nullptr;
    QWidget *sPanel1 = nullptr;
    QWidget *web1Panel = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *post1 = nullptr;
    QMenu *N6 = nullptr;
    QMenu *N14 = nullptr;
    QAction *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    QAction *N5 = nullptr;
    QAction *colourItems[7] = {};
    QAction *skinItems[5] = {};
    QTimer *webTimer = nullptr;
    QTimer *SaveTimer = nullptr; // saves the text shortly after typing stops
    QWidget *UnsavedMark = nullptr; // "未保存" while the text on screen is not on disk

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildParts();
    void buildMenu();
    void FormShow();
    void FormClose();
    void setFormColor(const QColor &c);
    void setPicture(int number);
    void updateMemoStyle();
    void updateMask();
    QRegion seeThroughRegion() const;
    void layoutBottom();
    void setFormHeight(int h);
    void textEdited();
    void setUnsavedMark(bool on);
    // False, after telling the user once and putting the menu's ticks back, when a
    // setting could not be stored: the note then keeps what it shows.
    bool settingStored(const TWriteResult &r);
    void reportFallbackOfLastRun();
    QDateTime now() const;
    int availableHeight() const; // of the note's screen; 0 when unknown

    TAppContext &m_ctx;
    QPixmap m_picture;
    QString m_pictureFile;
    QColor m_formColor;
    QColor m_textColor{0, 128, 0};
    bool m_seeThrough = false;
    bool m_loaded = false; // the text file was read (or found missing) at least once
    TextEncoding m_encoding = TextEncoding::Utf8;
    QByteArray m_tail;           // bytes of Today.txt after its last character, kept
    QString m_sidePath;          // set when Today.txt cannot be written back without loss
    bool m_dirty = false;        // the text on screen is not yet in the file
    QElapsedTimer m_dirtyFor;    // since the first change not yet saved
    QString m_fallbackFile;      // the fallback file written at the last ending, if any
    bool m_fallbackReported = false;
    bool m_saveFailed = false;   // the last save of the text failed
    QString m_unusable;          // why Today.txt cannot be used (not a plain file, unreadable)
    bool m_dragging = false;
    QPoint m_dragOffset;
};
