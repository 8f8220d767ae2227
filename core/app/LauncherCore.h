#pragma once
// The rules of the main window's command launcher, without widgets: the six categories with their
// right codes and grid layouts, the 38 commands with their rights, window classes and account-set
// test, the descriptions shown in the description box, and the positions of the command icons
// and the flow arrows.  The main window (MyMain) only places widgets where these say.
//
// A command is known by its category (1..6) and its icon number (1..12); the rights it needs are
// the pair (category code, command code) of the rights table (MyPubStatus.h).

#include <array>
#include <vector>

#include <QPoint>
#include <QString>
#include <QStringList>

struct LauncherCategory {
    int number = 0;     // 1..6, also the CurCategory value
    QString caption;    // text of the category label (LabelA .. LabelF)
    int rightCode = 0;  // the category's entry in the rights table
    int count = 0;      // number of commands
    int picture = 0;    // picture of the category's icons (0..5)
    int columns = 0;    // arguments of the icon grid
    int rowGap = 0;
    int columnGap = 0;
    int leftOffset = 0;
    int topOffset = 0;
    bool arrows = false;      // categories 2 and 3 show the flow arrows
    QStringList description;  // lines of the description box (blank lines included)
};

struct LauncherCommand {
    int category = 0;
    int icon = 0;
    QString caption;           // caption under the icon
    int catCode = 0;           // rights passed to HasRight
    int cmdCode = 0;           // 0: the command has no right of its own (only the category's)
    QString windowClass;       // the window the command opens, as registered (CommandRegistry.h)
    bool chooserTest = false;  // shown only when the window found at least one account set
    QString title;             // when not empty, the text the window's lblTitle gets before it
                               // is shown (the general ledger's window is made as another's)
    QStringList description;   // lines of the description box (blank lines included)

    // Commands of icons 1..6 free the account picker and the generic picker when they end.
    bool FreesPickers() const { return icon <= 6; }
};

// The six categories, in order (index = number - 1).
const std::vector<LauncherCategory>& LauncherCategories();
// The category of `number`, or nullptr outside 1..6.
const LauncherCategory* FindLauncherCategory(int number);

// The 38 commands in category and icon order.
const std::vector<LauncherCommand>& LauncherCommands();
// The command at (category, icon), or nullptr.
const LauncherCommand* FindLauncherCommand(int category, int icon);

// Designed sizes of the launcher's pieces (client pixels).
inline constexpr int kLauncherIconSize = 50;      // command icons are 50 x 50
inline constexpr int kLauncherCaptionWidth = 65;  // captions under them are 65 x 35
inline constexpr int kLauncherCaptionHeight = 35;
inline constexpr int kLauncherArrowWidth = 65;  // flow arrows are 65 x 25
inline constexpr int kLauncherArrowHeight = 25;
inline constexpr QPoint kLauncherShape1TopLeft{160, 88};  // frame of the icon area

// Top-left corners of the first `count` icons laid out in a grid inside the frame whose top-left
// is `shapeTopLeft`; the caption of icon i sits at the same Left, directly under it.
std::vector<QPoint> LayoutCommandGrid(int count, int columns, int rowGap, int columnGap,
                                      int leftOffset, int topOffset,
                                      QPoint shapeTopLeft = kLauncherShape1TopLeft);
// The same for a category's own values.
std::vector<QPoint> LayoutCategory(const LauncherCategory& category,
                                   QPoint shapeTopLeft = kLauncherShape1TopLeft);

// One flow arrow: where it goes and which picture it shows (0 right-pointing, 1 left-pointing).
struct LauncherArrow {
    QPoint topLeft;
    int picture = 0;
};
// The three arrows of category 2 or 3, placed after the category's icons `icons`; empty for the
// other categories (their arrows stay hidden).
std::vector<LauncherArrow> PlaceArrows(int category, const std::vector<QPoint>& icons);

// Memo lines of a list of points: an empty line between each two.
QStringList WithBlankLines(const QStringList& points);
