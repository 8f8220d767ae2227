#pragma once
// The main window: the command launcher with its six categories (pointing at a category label
// lays out its command icons; clicking an icon tests the operator's rights and opens the
// command's window modally), the header with the product name, the contact lines and the ticker,
// the description box, the links at the lower left (manual, use from a USB drive, message to
// the maker, demonstration) and the status line with the operator and the data folder.
//
// The rules live in LauncherCore (categories, commands, layout, arrows) and MainCore (texts,
// ticker, cw.ini [Agent]); command windows come from CommandRegistry.  This window only places
// widgets and wires their events to the handlers below, which the demonstration and the tests
// call directly.  The demonstration opens commands through the same handlers and events, with
// the operator's own rights.

#include <array>

#include <QPointer>
#include <QWidget>

#include "core/app/DemoSession.h"
#include "core/app/MainCore.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QTimer;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The chosen category 1..6; 0 until a category label is first pointed at.
    int CurCategory() const { return curCategory_; }
    // The header ticker's state (position of the next tick and its text).
    const Ticker& TickerState() const { return ticker_; }
    // Lays out the first `count` command icons and captions in the icon frame.
    void LayoutCommandGrid(int count, int columns, int rowGap, int columnGap, int leftOffset,
                           int topOffset);

public Q_SLOTS:
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormActivate();
    void FormDeactivate();
    void FormClick();
    void AppActivate();
    void AppDeactivate();
    void Timer1Timer();
    void ShowOverviewText();

    // Categories: the pointer entering a label chooses the category.
    void LabelAMouseEnter();
    void LabelBMouseEnter();
    void LabelCMouseEnter();
    void LabelDMouseEnter();
    void LabelEMouseEnter();
    void LabelFMouseEnter();

    // Command captions: the pointer entering one shows the command's description.
    void Label1MouseEnter();
    void Label2MouseEnter();
    void Label3MouseEnter();
    void Label4MouseEnter();
    void Label5MouseEnter();
    void Label6MouseEnter();
    void Label7MouseEnter();
    void Label8MouseEnter();
    void Label9MouseEnter();
    void Label10MouseEnter();
    void Label11MouseEnter();
    void Label12MouseEnter();

    // Command icons: a click runs the command.
    void Image1Click();
    void Image2Click();
    void Image3Click();
    void Image4Click();
    void Image5Click();
    void Image6Click();
    void Image7Click();
    void Image8Click();
    void Image9Click();
    void Image10Click();
    void Image11Click();
    void Image12Click();

    // Header.
    void lblHeader1MouseEnter();
    void lblHeader1Click();
    void lblHeader3MouseEnter();
    void lblHeader3MouseLeave();
    void lblHeader3Click();
    void lblHeader4MouseEnter();
    void lblHeader4MouseLeave();
    void lblHeader4Click();

    // Links and status line.
    void lblOnlineHelpMouseEnter();
    void lblOnlineHelpMouseLeave();
    void lblOnlineHelpClick();
    void lblOnlineMessageMouseEnter();
    void lblOnlineMessageMouseLeave();
    void lblOnlineMessageClick();
    void lblOnlinePurchaseMouseEnter();
    void lblOnlinePurchaseMouseLeave();
    void lblOnlinePurchaseClick();
    void lblDemoMouseEnter();
    void lblDemoMouseLeave();
    void lblDemoClick();
    void lblDataRootDirMouseEnter();
    void lblDataRootDirMouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    void FitTicker();
    void SelectCategory(int number);
    void DescribeCommand(int icon);
    void RunCommand(int icon);
    void ShowMemoLines(const QStringList& lines);
    void LinkEnter(QLabel* label, QFrame* bevel, const QColor& hover);
    void LinkLeave(QLabel* label, QFrame* bevel, const QColor& normal);
    void OpenMakerSite();
    void WatchDemoWindow(QWidget* window);

    // Header
    QLabel* ImgHeader = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* lblHeader1 = nullptr;
    QLabel* lblHeader1_back = nullptr;
    QLabel* lblHeader2 = nullptr;
    QLabel* lblHeader3 = nullptr;
    QLabel* lblHeader4 = nullptr;
    // Launcher
    std::array<QLabel*, 6> CategoryLabels{};  // LabelA .. LabelF
    std::array<QLabel*, 6> CategoryImages{};  // ImageA .. ImageF
    QWidget* Shape1 = nullptr;
    QWidget* Shape1Back = nullptr;
    QWidget* Shape2 = nullptr;
    QWidget* Shape2Back = nullptr;
    std::array<QLabel*, 12> CmdImages{};  // Image1 .. Image12
    std::array<QLabel*, 12> CmdLabels{};  // Label1 .. Label12
    std::array<QLabel*, 3> Arrows{};      // ImgArrow1 .. ImgArrow3
    QLabel* ImgMain = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // Links and status line
    QLabel* lblOnlineHelp = nullptr;
    QLabel* lblOnlineMessage = nullptr;
    QLabel* lblOnlinePurchase = nullptr;
    QLabel* lblDemo = nullptr;
    QLabel* lblDataRootDir = nullptr;
    QFrame* bvlOnlineHelp = nullptr;
    QFrame* bvlOnlineMessage = nullptr;
    QFrame* bvlOnlinePurchase = nullptr;
    QFrame* bvlDemo = nullptr;
    QFrame* bvlDataRootDir = nullptr;
    QTimer* Timer1 = nullptr;

    QString MainIniPath;
    HeaderTexts header_;
    Ticker ticker_;
    int curCategory_ = 0;
    QPointer<QWidget> demoWindow_;
};
