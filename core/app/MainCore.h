#pragma once
// The rules of the main window apart from its launcher, without widgets: the settings of the
// build that name the maker, the reseller texts of cw.ini section [Agent], the header ticker, the
// texts of the description box and of the link messages, and the status line.  The main window
// (MyMain) shows what these give.
//
// cw.ini [Agent] is read only: `ag1` present (even empty) switches the reseller's texts on; `ag0`
// is the name the ticker types after "使用者："; `ag1`..`ag3` are three lines of user information
// in the header; `a1` present stops the contact lines and the ticker from opening the web site.

#include <utility>

#include <QString>
#include <QStringList>

// Settings of the build (CMake cache variables TAVRIX_MAKER_WEB_ADDRESS and
// TAVRIX_MAKER_CONTACT_NUMBER): neutral placeholders unless a build sets them.
QString MakerWebAddress();
QString MakerContactNumber();

// Length of one ticker cycle: positions 1..54 are shown, 55 starts again.
inline constexpr int kTickerCycle = 55;

// What the header shows, decided once when the main window is created.
struct HeaderTexts {
    bool agent = false;  // [Agent] ag1 exists: the reseller's texts apply
    QString header3;     // lblHeader3: contact lines or user information (lines joined by "\n")
    QString tickerText;  // the text the ticker types
};

// The header texts for the cw.ini `iniPath` (a missing file or section gives the maker's).
HeaderTexts ReadHeaderTexts(const QString& iniPath);

// True when [Agent] a1 exists: clicks on the contact lines and the ticker open nothing.
bool AgentBlocksHeaderLinks(const QString& iniPath);

// The maker's web address followed by blanks to 55 characters: the ticker's own text.
QString DefaultTickerText();

// One tick of the header ticker (every 500 ms while it runs).
struct TickerTick {
    QString caption;        // the first Pos characters of the text (whole characters)
    bool recolour = false;  // a new cycle begins: give the ticker a random colour
    int bold = -1;          // 1: make bold, 0: regular again, -1: leave as it is
};

class Ticker {
public:
    explicit Ticker(QString text = DefaultTickerText()) : text_(std::move(text)) {}
    // Advances one position and says what to show.
    TickerTick Step();
    int Pos() const { return pos_; }
    const QString& Text() const { return text_; }

private:
    QString text_;
    int pos_ = 1;
};

// The first `count` characters of `text`, counting a character outside the Basic Multilingual
// Plane (a surrogate pair) as one, so that no half character is ever shown.
QString LeadingChars(const QString& text, int count);

// True when the operating system reports an Internet connection.  Otherwise, when `showMsg`,
// shows "你的电脑未连上 Internet ！"; returns false.
bool CheckInternetConnected(bool showMsg);

// Lines of the description box (an empty line already stands between each two points).
QStringList OverviewLines();    // the overview of the work flow
QStringList ProductLines();     // pointer on the product name
QStringList ContactLines();     // pointer on the contact lines
QStringList ManualLinkLines();  // pointer on "操作手册"
// pointer on "U盘使用"; names the folder the program runs from
QStringList UsbLinkLines(const QString& programFolder);
QStringList MessageLinkLines();  // pointer on "网上留言"
QStringList DemoLinkLines();     // pointer on "看演示、学操作"

// The manual opened by "操作手册": this file in OtherDir.
inline const QString kManualFileName = QStringLiteral("kelvadrin.html");
// Message when the manual is missing; names the folder `otherDir` at its end.
QString ManualMissingText(const QString& otherDir);
// Messages when the desktop could not open the manual (the file exists) or a web address:
// no program is there to open it.
QString ManualOpenFailedText(const QString& manualPath);
QString WebAddressOpenFailedText(const QString& address);
// Messages of the links "U盘使用" and "网上留言".
QString UsbUseText();
QString MessageToMakerText();
// Message when a demonstration is started while one runs.
QString DemoAlreadyRunningText();

// The status line under the launcher.
QString StatusLineText(const QString& userName, const QString& dataRootDir);

// Vertical scroll bar of the description box: only when it holds more than 8 lines.
inline bool MemoNeedsScrollBar(const QStringList& lines) {
    return lines.size() > 8;
}
