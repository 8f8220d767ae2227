#include "core/app/LauncherCore.h"

namespace {

QString S(const char16_t* text) {
    return QString::fromUtf16(text);
}

QStringList Points(std::initializer_list<const char16_t*> points) {
    QStringList list;
    for (const char16_t* p : points) {
        list << S(p);
    }
    return list;
}

// The common note of the ledgers and the report list about the full-set export.
QStringList WithExportNote(const char16_t* first) {
    return WithBlankLines(Points({
        first,
        u"●按照格式将各账套内的所有凭证、账簿、报表导出到 Excel，请参见[其他功能]-[导出全套凭证账簿报表]。",
        u"  推荐使用该功能打印各类账簿。",
    }));
}

std::vector<LauncherCategory> MakeCategories() {
    std::vector<LauncherCategory> list;
    auto add = [&list](int number, const char16_t* caption, int right, int count, int columns,
                       int rowGap, int columnGap, int leftOffset, int topOffset, bool arrows,
                       QStringList description) {
        LauncherCategory c;
        c.number = number;
        c.caption = S(caption);
        c.rightCode = right;
        c.count = count;
        c.picture = number - 1;
        c.columns = columns;
        c.rowGap = rowGap;
        c.columnGap = columnGap;
        c.leftOffset = leftOffset;
        c.topOffset = topOffset;
        c.arrows = arrows;
        c.description = std::move(description);
        list.push_back(std::move(c));
    };
    add(1, u" 账 套 管 理", 10, 5, 3, 70, 165, 110, 65, false,
        WithBlankLines(Points({
            u"●本部分可以创建账套、复制与接收账套、删除账套、修改账套信息。",
            u"●一个单位(公司、企业、学校、组织等)的账叫做一个账套。",
        })) << QString());
    add(2, u" 基 础 设 置", 30, 4, 2, 70, 272, 110, 65, true,
        WithBlankLines(Points({
            u"●本部分的所有模块是完整创建一个账套的必不可少的一部分。",
            u"●只有设计好了，才能更好地发挥系统的功能。",
            u"●但是，平时如果需要，也可以随时进行修改；修改时应注意系统的提示，以免误改。",
        })));
    add(3, u"日 常 业 务", 50, 3, 3, 70, 180, 110, 140, true,
        WithBlankLines(Points({
            u"●本部分是工作的核心，其中的功能每月周而复始运行。",
            u"●在运行[期末处理]前应运行[凭证检查]，这样可以保证数据的正确。",
            u"●[凭证检查]、[期末处理]可以交错、重复运行。",
        })));
    add(4, u"输出：基本", 70, 12, 4, 35, 115, 100, 45, false,
        WithBlankLines(Points({
            u"●本部分对财务数据的基本输出需求，如凭证、账簿、报表等，从不同角度进行输出；完整、系统、全面。",
            u"●输出包含：查询、打印、导出到 Excel 等。",
            u"●其中：[导出全套账簿报表]可以一次性、按格式导出账、表数据到外部的 Excel 文件，直接打印。",
        })));
    add(5, u"输出：增强", 90, 6, 3, 70, 165, 110, 65, false,
        WithBlankLines(Points({
            u"●本部分对财务数据的增强输出需求，全方位、多角度透视财务数据：管理中的大部分表格都可以在这里获得。",
            u"●[12个月表]是科目与月份的二维表，[交叉表]是科目与科目的二维表，而[万能表]则是任意二个要素的二维表。",
            u"●如果上述表格还无法满足要求，那么[快捷会计报表]可以根据自己定义的公式取数，可以生成几乎任意报表。",
        })));
    add(6, u"其他功能", 100, 8, 3, 35, 165, 110, 45, false,
        WithBlankLines(Points({
            u"●本部分提供了一些不是系统运行所必须的、但可能有用的功能。",
            u"●如：[数据备份与恢复]可以全部的财务数据导出到用户指定的位置，如：外部的移动硬盘、U盘等地方；",
            u"●如：[实用财务小助手]里面提供了通用固定资产折旧计算表等有用电子表格。",
        })));
    return list;
}

std::vector<LauncherCommand> MakeCommands() {
    std::vector<LauncherCommand> list;
    auto add = [&list](int category, int icon, const char16_t* caption, int catCode, int cmdCode,
                       const char* windowClass, bool chooserTest, QStringList description) {
        LauncherCommand c;
        c.category = category;
        c.icon = icon;
        c.caption = S(caption);
        c.catCode = catCode;
        c.cmdCode = cmdCode;
        c.windowClass = QString::fromLatin1(windowClass);
        c.chooserTest = chooserTest;
        c.description = std::move(description);
        list.push_back(std::move(c));
    };
    auto lines = [](std::initializer_list<const char16_t*> points) {
        return WithBlankLines(Points(points));
    };

    // 账套管理
    add(1, 1, u"创建新账套", 10, 11, "TfrmZtAdd", false,
        lines(
            {u"●可在本部分增加新账套，数量不限。",
             u"●一个完整的账套（可以输入凭证、产生账簿和报表），还需要运行【基础设置】中的全部功能：",
             u"  会计科目设置、辅助科目设置、初始余额输入、期末凭证设置、报表设计。",
             u"●创建账套时选择系统预置的会计科目表，可以省去大量的设置工作；",
             u"  预置的会计科目以后仍可增加、删除、修改。"}));
    add(1, 2, u"复制与接收账套", 10, 12, "TfrmZTCopy", false,
        lines({u"●复制账套：从当前系统中一个账套复制出一个新的账套。",
               u"●接收账套：从另一处Vantrel财务系统中接收账套到当前系统。"}));
    add(1, 3, u"删除或暂停账套", 10, 15, "TfrmZtDel", false,
        lines({u"●暂停账套：账套暂停后无法输入数据，但仍可查询打印，需要时可恢复正常；",
               u"●删除账套：彻底删除其所有数据，今后不可恢复。"}));
    add(1, 4, u"修改账套启用年月", 10, 19, "TfrmZTModiYM", true,
        lines({u"●可以在这里修改账套的启用年月。",
               u"●修改启用年月必须慎重，因为启用年月影响较大。"}));
    add(1, 5, u"修改账套信息", 10, 20, "TfrmZtModi", true,
        lines(
            {u"●在本部分你可以随时修改账套的一些信息，如单位名称、单位主管、记账人、审核人等信息。",
             u"●这些信息可能在产生报表时需要(设计报表时你可以引用它们)。"}));

    // 基础设置
    add(2, 1, u"会计科目与辅助科目设置", 30, 31, "TfrmJcKjFz", true,
        lines({u"●可在本部分增加、删除、修改或设置会计科目、辅助科目。",
               u"●这里的设置决定了输入凭证时要输入哪些内容，也决定了账簿能细到什么程度。",
               u"●例如：某科目的属性设为[单位]，则须先把往来单位作为辅助科目增加进来，",
               u"  输入凭证时再为该科目选择具体的单位。",
               u"●会计科目应尽量简单，明细内容尽量用辅助科目来核算：",
               u"  如商品、材料可设为[实物]或[实物加数量]辅助科目，不必为每种商品设一个明细科目。",
               u"●辅助科目包括：户头、实物、项目、部门、单位、固定资产等。",
               u"●一个会计科目只有一种属性；设了属性的科目，其明细由相应的辅助科目提供。",
               u"●推荐使用创建账套时选择的预置会计科目表，",
               u"  预置的科目仍可随时增加、删除、修改。",
               u"●修改已经有数据的科目时，应注意系统的提示，以免误改。"}));
    add(2, 2, u"初始余额输入", 30, 38, "TfrmJcYe2", true,
        lines(
            {u"●本部分要求用户输入账套启用时的一些账簿数据。",
             u"●账套从1月份启用的，只需输入各科目的年初余额；",
             u"●账套从年中某月启用的，除年初余额外，还需输入启用月份的月初余额及本年累计借方、贷方发生额。",
             u"●初始余额只需输入一次，以后各期的数据由系统根据凭证自动计算。",
             u"●初始余额的借方合计与贷方合计应当相等。"}));
    add(2, 3, u"自动生成凭证的设置", 30, 40, "TfrmJcAutoPz", true,
        lines(
            {u"●可以在本部分设置期末自动生成的凭证，如结转销售成本、计算税费、收入结转、支出结转、利润结转等。",
             u"●系统将在[期末处理]中根据你的设置情况自动产生会计凭证。"}));
    add(2, 4, u"报表设计", 30, 43, "TfrmJcBb", true,
        lines({u"●本部分对会计报表进行设计，以便今后系统每月自动产生报表。",
               u"●报表在 Excel 表格中设计，进入本功能时系统将打开报表定义文件。",
               u"●报表的单元格中可以输入取数公式，系统每月根据公式自动计算。",
               u"●创建账套时选择了预置的会计科目表，系统会同时提供相应的报表格式。",
               u"●报表格式可以随时修改。"}));

    // 日常业务
    add(3, 1, u"凭证输入", 50, 51, "TfrmPzSr", true,
        lines({u"●本功能包含了对凭证的增加、删除、修改的功能。",
               u"●通常输入记账年月的凭证；也可以输入任何月份的凭证，",
               u"  但此后须对该月运行[凭证检查]和[期末处理]。",
               u"●输入凭证时要输入哪些内容，取决于会计科目的设置（属性、数量、外币等）。",
               u"●凭证保存后，立即可以在各种账簿中查询到；",
               u"●会计报表则须运行[期末处理]之后才能产生。"}));
    add(3, 2, u"凭证检查", 50, 57, "TfrmPzJc", true,
        lines({u"●本部分可以对所有账套的几乎所有数据进行检测。",
               u"●检测出的错误，大部分可以由系统自动修复。",
               u"●在运行[期末处理]之前应先运行本功能。", u"●本功能可以随时、反复运行。"}));
    add(3, 3, u"期末处理", 50, 58, "TfrmPzQm", true,
        lines({u"●本部分将由系统自动完成期末结转凭证、结账、产生报表等工作。",
               u"●可以重复运行，再次运行前不必清除上次运行的结果。", u"●通常对记账年月运行；",
               u"●也可以对以前的任何月份运行。"}));

    // 输出：基本
    add(4, 1, u"凭证一览表", 70, 71, "TfrmScPz1", true,
        lines({u"●此处可以按照条件组合，以一览表方式查询凭证。", u"●也可以打印、导出凭证。"}));
    add(4, 2, u"凭证相关信息", 70, 72, "TfrmScPz4", true,
        lines({u"●在这里可以查询：",
               u"  各月凭证总张数；各月借贷方合计数；各号凭证的借贷方合计数；等等。"}));
    add(4, 3, u"科目汇总表", 70, 73, "TfrmScJd2", true,
        lines({u"●在这里可以查询所有账套的各月科目汇总表，包括：",
               u"  总账科目、明细科目、辅助科目各月的借方、贷方发生额。",
               u"●启用月份的初始余额请在[基础设置]-[初始余额输入]中查看。"}));
    add(4, 4, u"科目借贷余一览表", 70, 74, "TfrmScJdy2", true,
        lines({u"●在这里可以查询所有账套的各月科目借贷余一览表，包括：",
               u"  总账科目、明细科目、辅助科目各月的借方、贷方发生额及余额。",
               u"●启用月份的初始余额请在[基础设置]-[初始余额输入]中查看。"}));
    add(4, 5, u"总账", 70, 75, "TfrmScZz2", true,
        WithExportNote(u"●在这里可以查询、打印、导出各账套的总分类账。"));
    list.back().title = S(u"总分类账");
    add(4, 6, u"明细账(三栏、数量等)", 70, 76, "TfrmScMxAndFz", true,
        WithExportNote(
            u"●在这里可以查询、打印、导出各账套的明细分类账（含：三栏、往来、部门、实物数量等）。"));
    add(4, 7, u"明细账(多栏)", 70, 77, "TfrmScMx3", true,
        WithExportNote(u"●在这里可以查询、导出各账套的多栏明细分类账。"));
    add(4, 8, u"日记账", 70, 78, "TfrmScRjz2", true,
        WithExportNote(u"●在这里可以查询、打印、导出各账套的日记账。"));
    add(4, 9, u"固定资产盘存表", 70, 79, "TfrmScGdzc_pcb", true,
        lines({u"●在这里可以查询固定资产盘存表，其前提是：",
               u"  固定资产科目、累计折旧科目的属性分别设为[固定资产原值]、[固定资产折旧]，",
               u"  并且已在辅助科目中输入了各项固定资产。"}));
    add(4, 10, u"固定资产明细账", 70, 80, "TfrmScGdzc_mx", true,
        lines(
            {u"●本部分可以查询固定资产明细账，其和 [输出：基本] 中的固定资产、累计折旧三栏账的区别在于：",
             u"  本账簿把原值与折旧合在一起：原值、折旧、净值；",
             u"  借方、贷方、余额；数量、单价。"}));
    add(4, 11, u"会计报表", 70, 81, "TfrmScBb", true,
        WithExportNote(u"●在这里可以查询、打印各账套的会计报表。"));
    add(4, 12, u"导出全套凭证账簿报表", 70, 82, "TfrmQtExp2", false,
        lines({u"●本部分可以将一部分或所有账套的的所有凭证、总账、明细账、报表，",
               u"  按凭证、账簿、报表的格式一次性导出到 Excel 文件中；",
               u"●导出的文件可以在其他电脑上查看、打印，不需要本系统。"}));

    // 输出：增强
    add(5, 1, u"科目12个月数据表", 90, 91, "TfrmSc12M", true,
        lines({u"●在这里可以查询、导出会计科目、辅助科目分别、或组合的12个月的数据表。",
               u"●可以只看金额，也可以同时看数量和金额。",
               u"●数据包括：年初余额、各月月末余额、各月借方、贷方发生额及累计发生额。",
               u"●科目可以是任意级次的会计科目、辅助科目，或二者的组合。"}));
    add(5, 2, u"科目借贷余交叉表", 90, 92, "TfrmScCrossTab", false,
        lines({u"●在这里可以查询、导出会计科目、辅助科目数据的交叉表。",
               u"●可以按户头、实物、项目、部门、单位分别查询，", u"  以会计科目或辅助科目作为列。",
               u"●它是科目借贷余一览表的另一种表现形式。"}));
    add(5, 3, u"万能汇总统计", 90, 93, "TfrmScTotal", true,
        lines({u"●在这里可以按照月、日、凭证号、会计科目、辅助科目等进行分类汇总；",
               u"●可以按其中一个类别汇总，", u"  也可以同时按几个类别组合汇总；",
               u"●灵活组合，可以得到管理所需的各种统计表。"}));
    add(5, 4, u"动态丁字账", 90, 0, "TfrmScT_show", true,
        lines({u"●这里可以以丁字账的形式查询所有会计科目的数据；",
               u"●显示的内容（年初数、月初数、凭证、本月合计、本年累计、月末数）可以自由组合；"
               u"可以缩放，也可以设置每行显示丁字账的个数；",
               u"●查找的凭证号、金额范围以颜色标出；", u"●可以导出到 Excel 文件。"}));
    add(5, 5, u"库存表、进销存表", 90, 94, "TfrmScJxc", true,
        lines({u"●这里可以查询商品的库存、及进销存情况；",
               u"●其前提是：存货科目、销售收入科目的属性设为[实物加数量]，",
               u"  并在输入凭证时输入数量。"}));
    add(5, 6, u"快捷会计报表", 90, 95, "TfrmQtBB", false,
        lines({u"●在这里，可以利用财务公式设计任意的表，并快速生成结果；",
               u"●生成时不需要先运行结转、结账，也不影响其他任何数据；",
               u"●可以用来练习报表公式，也可以制作各种实用的表格。"})
            << QString());

    // 其他功能
    add(6, 1, u"账套状态", 100, 101, "TfrmScZt", false,
        lines({u"●在这里可以查询所有账套的基本信息，如：",
               u"  账套名称、单位名称、启用年月、记账年月等。"}));
    add(6, 2, u"运行参数设置", 100, 102, "TfrmParams", false,
        lines({u"●在这里可以设置一些运行参数，比如：", u"  登录后是否显示导航窗口；",
               u"  凭证输入、凭证检查时是否提示多借多贷的凭证。"}));
    add(6, 3, u"数据备份与恢复", 100, 103, "TfrmBackUp", false,
        lines({u"●系统的全部数据(包括程序，账套数据等)均保存在你所安装的文件夹中。",
               u"●备份：将该文件夹拷贝到其他存储介质中；恢复：将备份的文件夹拷贝回来。",
               u"●注意：恢复之后，备份以后输入的数据将不复存在。"}));
    add(6, 4, u"会计科目与辅助科目", 100, 104, "TfrmSc2Kms", true,
        lines({u"●在这里可以查询会计科目、辅助科目。", u"●二者可以关联查询。"}));
    add(6, 5, u"实用财务小助手", 100, 105, "TfrmQtXls", false,
        lines({u"●本系统在这里提供一些常用的 Excel表格以供使用。如：",
               u"  账簿启用表、固定资产折旧计算表等；", u"●这些表格可以增加、删除、修改。"})
            << QString());
    add(6, 6, u"环境检测", 100, 106, "TfrmQtChk", false,
        lines({u"●检测你的机器是否满足本系统的要求。",
               u"●基本要求有：访问数据的组件、Windows Office等。"}));
    add(6, 7, u"数据清理", 100, 107, "TfrmQtClrDB", false,
        lines({u"●清理一些冗余的数据以节省空间。", u"●对数据不构成任何影响。"}));
    add(6, 8, u"摘要维护", 100, 108, "TfrmQtZy", false,
        lines({u"●在输入凭证时，可以点击[保存摘要]将当前行的摘要保存。",
               u"●也可以在这里增加、修改常用摘要；", u"●常用摘要可以加快凭证的输入速度。"}));
    return list;
}

}  // namespace

QStringList WithBlankLines(const QStringList& points) {
    QStringList lines;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0) {
            lines << QString();
        }
        lines << points.at(i);
    }
    return lines;
}

const std::vector<LauncherCategory>& LauncherCategories() {
    static const std::vector<LauncherCategory> categories = MakeCategories();
    return categories;
}

const LauncherCategory* FindLauncherCategory(int number) {
    const auto& all = LauncherCategories();
    if (number < 1 || number > static_cast<int>(all.size())) {
        return nullptr;
    }
    return &all[static_cast<size_t>(number - 1)];
}

const std::vector<LauncherCommand>& LauncherCommands() {
    static const std::vector<LauncherCommand> commands = MakeCommands();
    return commands;
}

const LauncherCommand* FindLauncherCommand(int category, int icon) {
    for (const LauncherCommand& c : LauncherCommands()) {
        if (c.category == category && c.icon == icon) {
            return &c;
        }
    }
    return nullptr;
}

std::vector<QPoint> LayoutCommandGrid(int count, int columns, int rowGap, int columnGap,
                                      int leftOffset, int topOffset, QPoint shapeTopLeft) {
    std::vector<QPoint> icons;
    if (columns < 1) {
        return icons;
    }
    const int columnPitch = kLauncherIconSize + columnGap;
    const int rowPitch = kLauncherIconSize + kLauncherCaptionHeight + rowGap;
    for (int i = 1; i <= count; ++i) {
        const int col = (i - 1) % columns;
        const int row = (i - 1) / columns;
        icons.emplace_back(shapeTopLeft.x() + leftOffset + col * columnPitch,
                           shapeTopLeft.y() + topOffset + row * rowPitch);
    }
    return icons;
}

std::vector<QPoint> LayoutCategory(const LauncherCategory& category, QPoint shapeTopLeft) {
    return LayoutCommandGrid(category.count, category.columns, category.rowGap, category.columnGap,
                             category.leftOffset, category.topOffset, shapeTopLeft);
}

std::vector<LauncherArrow> PlaceArrows(int category, const std::vector<QPoint>& icons) {
    auto right = [&icons](int i) {
        return icons[static_cast<size_t>(i - 1)].x() + kLauncherIconSize;
    };
    auto left = [&icons](int i) { return icons[static_cast<size_t>(i - 1)].x(); };
    auto top = [&icons](int i) { return icons[static_cast<size_t>(i - 1)].y(); };
    if (category == 2 && icons.size() >= 3) {
        return {{{right(1) + 110, top(1) + 20}, 0},
                {{right(2) + 70, top(2) + 20}, 0},
                {{right(3) + 110, top(3) + 20}, 0}};
    }
    if (category == 3 && icons.size() >= 3) {
        // The two opposite arrows between 凭证检查 and 期末处理: they may be run alternately.
        return {{{right(1) + 55, top(1) + 20}, 0},
                {{right(2) + 55, top(2)}, 0},
                {{left(2) + kLauncherIconSize + 55, top(3) + 35}, 1}};
    }
    return {};
}
