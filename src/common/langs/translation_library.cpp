/*
 * Holds the app's visible texts in two languages and serves them both to the Langs lookups and to
 * Qt's translator mechanism. The rows of kEntries are turned once, at the first lookup, into a
 * "zh" and an "en" table plus a list of the keys in source order. Langs reads the tables through
 * table() and keys() and decides on language and fallback. Qt calls translate(), which goes back
 * through Langs::text, so C++ and QML get the same text for a key. After they are built the tables
 * do not change; a language switch changes which one is read.
 */
#include "common/langs/translation_library.h"

#include "common/langs/langs.h"

#include <QStringList>

namespace {

// One row of the table below, filled by position: key, Chinese, English. A row with the last
// string left out would still compile and hold a null pointer there. That becomes an empty English
// text, which counts as found, so Langs::text would return it instead of falling back to Chinese.
struct Entry
{
    // The id that code and QML ask for. It is matched exactly, case included, and is also what a
    // lookup shows when no table holds it, so renaming a key means changing its callers too.
    const char *key;
    // Also the fallback for a key that the English table lacks. Markers such as %1, %2 or %s are
    // stored as they are and come back unfilled from a lookup; the caller puts the values in.
    const char *zh;
    // Has to carry the same markers as the Chinese text, since a caller fills in whichever
    // language it was given. Pieces of a message bring their own spaces, as in "Your watch " or "
    // at ", where the Chinese one may have none.
    const char *en;
};

// Every visible text of the app by key, Chinese and English. Texts may begin or end with a space: joined
// messages put texts together with nothing between them.
const Entry kEntries[] = {
    {"shezhi", "设置", "Setting"},
    {"guanyu", "关于", "About"},
    {"yijianfankui", "意见反馈", "Feedback"},
    {"kaiyuandizhi", "开源地址", "Open Source"},
    {"shensemoshi", "深色模式", "Dark mode"},
    {"duoyuyan", "多语言", "Multi language"},
    {"gensuixitong", "跟随系统", "follow system"},
    {"qiansemoshi", "浅色模式", "Light mode"},
    {"zhongwen", "中文", "Chinese"},
    {"yikaiqi", "已开启", "Enabled"},
    {"yiguanbi", "已关闭", "Disabled"},
    {"English", "English", "English"},
    {"queding", "确定", "Sure"},
    {"queren", "确认", "Confirm"},
    {"quxiao", "取消", "Cancel"},
    {"lianxi", "联系", "Contact"},
    {"gupiao", "股票", "Stock"},
    {"gupiaodaima", "代码", "Code"},
    {"biji", "笔记", "Note"},
    {"baochun", "保存", "Save"},
    {"wancheng", "完成", "Done"},
    {"jihua", "计划", "Plan"},
    {"jige", "价格", "Price"},
    {"buy", "买", "Buy"},
    {"sale", "卖", "Sale"},
    {"shouyilv", "收益率", "Yield"},
    {"liyou", "理由", "Reason"},
    {"shizhi", "市值", "Market value"},
    {"shiyin", "市盈(TTM)", "P/E(TTM)"},
    {"shiyinglv", "市盈率", "P/E Ratio"},
    {"shijinglv", "市净率", "P/B Ratio"},
    {"shijia", "市价", "Price"},
    {"beizui", "备注", "Remarks"},
    {"shijian", "事件", "Event"},
    {"jilu", "记录", "Record"},
    {"ercihoutui", "再点一次退出", "Press again to exit"},
    {"neterror", "当前网络不可用，请查看网络设置", "The current network is not available, please check the network settings"},
    {"sererror", "服务端出差了，请稍后重试", "The server is down, please try again later"},
    {"jiazai", "加载中...", "loading..."},
    {"shurugupiaotishi", "请输入股票代码", "Enter the stock code"},
    {"shurugupiaotishinumerror", "股票代码不正确", "Incorrect stock code"},
    {"no", "无", "No"},
    {"search", "搜索", "Search"},
    {"success", "成功", "success"},
    {"fails", "失败", "Fails"},
    {"all", "全部", "All"},
    {"collect", "收藏", "Collect"},
    {"delete", "删除", "Delete"},
    {"deleted", "已删除", "Deleted"},
    {"noData", "暂无数据", "No data"},
    {"look", "查看", "Look"},
    {"refresh", "刷新", "Refresh"},
    {"back", "返回", "Back"},
    {"huifu", "恢复", "Restore"},
    {"allcheck", "全选", "All Check"},
    {"biaoti", "标题", "Title"},
    {"shuruneirongtishi", "请输入内容", "Please enter content"},
    {"edit", "编辑", "Edit"},
    {"bu", "不", "No"},
    {"shifoubaocungenggai", "是否保存更改?", "Do you want to save the changes?"},
    {"biaoqian", "标签", "Tag"},
    {"xingjianbiaoqian", "新建标签", "Create Tag"},
    {"xugaibiaoqian", "修改标签", "Edit Tag"},
    {"biaoqianmingyicunzai", "标签名已存在！", "The tag name already exists!"},
    {"querengdelete", "确定删除?", "Are you sure to delete?"},
    {"mangzumaimai", "满足买卖", "Meet BS"},
    {"lingjinmaimai", "临近买卖", "Near BS"},
    {"mangzuBS", "满足买卖", "MeetBS"},
    {"lingjinBS", "临近买卖", "NearBS"},
    {"mangzuB", "满足买", "MeetB"},
    {"mangzuS", "满足卖", "MeetS"},
    {"lingjinS", "临近卖", "NearS"},
    {"lingjinB", "临近买", "NearB"},
    {"stockCellP", "价格", "P"},
    {"stockCellM", "市值", "M"},
    {"stockCellPe", "市盈", "P/E"},
    {"zhufuhuayu", "股票天天涨", "stocks to rise every day"},
    {"lingjinBSD", "临近买卖点", "Near BS point"},
    {"shiyong", "使用", "Use"},
    {"daorudaochu", "导入导出", "Import/Export"},
    {"daoru", "导入", "Import"},
    {"daochu", "导出", "Export"},
    {"shujuyuan", "数据源", "Data Source"},
    {"fenxiang", "分享", "Share App"},
    {"qingshuru", "请输入", "Please enter"},
    {"shurumingzisouziszm", "建议名字首字母，如ttz", "Suggest the first letter of the name, such as ttz"},
    {"shoucichuangjianshujuyuan", "首次创建数据源", "First create data source"},
    {"jindaoru", "仅导入", "Only import"},
    {"daorubingxuanzhe", "导入并选择", "Import and select"},
    {"noFile", "文件为空", "File is empty"},
    {"fileShare", "文件分享", "File Share"},
    {"share", "分享", "Share"},
    {"gengaimingzi", "修改名称", "Edit Name"},
    {"danqianxuanzhongsjybnsc", "当前选中的数据源不能删除", "The current selected data source cannot be deleted"},
    {"qiehuanshujuzhong", "切换数据源中", "Switching data sources"},
    {"errorFile", "文件错误", "File error"},
    {"tihuan", "替换", "Replace"},
    {"xinzen", "新增", "Add"},
    {"xinjian", "新建", "New"},
    {"tongming", "同名", "Same name"},
    {"errortishixianchushihuasjy", "请先初始化本地数据源，左边抽屉点击数据源初始化后,再重试导入数据源", "Please first initialize the local data source, click the data source initialization on the left drawer, and then retry importing the data source"},
    {"errorwjmbhsn", "文件名需要：pelomar_xxx", "File name needs: pelomar_xxx"},
    {"weishibiedaogupiao", "未识别到股票", "No stock recognized"},
    {"chiyou", "持有", "Holding"},
    {"chiyouchengbenjia", "持有成本价", "Holding cost price"},
    {"chiyougushu", "持有股数", "Holding shares"},
    {"cunrutrading", "存入交易", "Save to trades"},
    {"cunrutradingTooltip", "将持有记录存入交易列表", "Save holding record to trade list"},
    {"suocang", "锁仓", "Lock"},
    {"tingmai", "停买", "No Buy"},
    {"tingmaichu", "停卖", "No Sell"},
    {"shouyie", "收益额", "Profit"},
    {"zongshizhi", "总市值", "Total value"},
    {"zichan", "资产", "Asset"},
    {"zichanming", "资产名", "Asset Name"},
    {"mairujiage", "买入价格", "Buy Price"},
    {"maichujiage", "卖出价格", "Sell Price"},
    {"jiaoyi", "交易", "Trade"},
    {"jiaoyijilu", "交易记录", "Trade Records"},
    {"gengduo", "更多", "More"},
    {"jiaoyileixing", "交易类型", "Trade Type"},
    {"gushu", "股数", "Shares"},
    {"jiage", "价格", "Price"},
    {"xinzengjiaoyi", "新增交易", "New Trade"},
    {"jiaoyiriqi", "交易日期", "Trade Date"},
    {"xiugai", "修改", "Modify"},
    {"baocunbingcaozu", "保存并操作", "Save and operate"},
    {"yidaoshanchuliebiao", "移动到删除列表", "Move to the delete list"},
    {"mangzu", "满足", "Meet"},
    {"lingjin", "临近", "Near"},
    {"cicaozuoxubaocun", "此操作需保存数据库", "This operation requires saving the database"},
    {"mingyanjinju", "名言警句", "Words of wisdom"},
    {"tianjiamingyan", "添加名言", "Add words"},
    {"xuanzhongdejingjuwufashancu", "选中的名言不支持删除", "The selected words are not supported for deletion"},
    {"morenmingyangwufabianji", "默认名言无法修改", "Default words cannot be modified"},
    {"quanlianggupiaodaimashuaxin", "全股票代码刷新", "Refresh all stock codes"},
    {"quanlianggupiaoshuaxinchenggong", "刷新成功 %s 条", "Refresh success: %s"},
    {"quanlianggupiaoshuaxinshibai", "刷新失败", "Refresh failed"},
    {"xuanzeguanlianlianjie", "选择关联链接", "Select related links"},
    {"zanshibuzhichi", "暂不支持该股票", "Not supported for this stock"},
    {"jiazashibai", "加载失败", "Load failed"},
    {"linkInvalid", "链接格式错误", "Invalid link"},
    {"webViewUnavailable", "无法在应用内显示此网页", "This page cannot be shown in the app"},
    {"openInBrowser", "在浏览器中打开", "Open in Browser"},
    {"lofTaoli", "LOF套利", "LOF Arbitrage"},
    {"shiyongshuomingall",
     "Pelomar使用说明\n"
        "\n"
        "Pelomar 是一款本地、离线的投资记录与复盘工具，没有服务器，所有数据只保存在本机设备上，支持中文/英文以及浅色/深色模式。\n"
        "\n"
        "【股票管理】\n"
        "• 输入股票代码即可添加股票，支持A股、港股、美股和基金，输入时会给出代码建议\n"
        "• 股票详情中可以记录买卖计划、目标价格和备注\n"
        "• 在列表中向左滑动股票，可设置持有、置顶、标签、收藏和删除\n"
        "• 长按进入多选模式，可批量删除\n"
        "• 在普通列表中删除的股票会移到删除列表，可在那里恢复\n"
        "• 在删除列表中删除将彻底删除，无法恢复\n"
        "\n"
        "【交易记录】\n"
        "• 在股票详情中添加交易，记录买入/卖出类型、股数和价格\n"
        "• 通过持有成本价跟踪收益\n"
        "• 股票详情的交易列表默认只显示进行中的交易（开仓股数 ≠ 平仓股数）\n"
        "• 点击列表按钮可在以下三种之间切换：\n"
        "  - 全部\n"
        "  - 交易（默认）\n"
        "  - 历史\n"
        "• 股票列表的交易页面只显示进行中的交易，已完成的交易在详情的历史中查看\n"
        "\n"
        "【笔记】\n"
        "• 支持图文混排的富文本笔记\n"
        "• 笔记可以关联股票\n"
        "\n"
        "【标签】\n"
        "• 股票和笔记都可以使用自定义标签\n"
        "• 标签可以新建、修改和删除，默认标签不能删除\n"
        "\n"
        "【条件提醒】\n"
        "• 股票满足或临近买卖条件时会被标记\n"
        "• 默认临近范围为 3%，可在设置的股票一项中修改\n"
        "\n"
        "【数据管理】\n"
        "• 可将数据库导出为文件，也可导入其他设备的备份\n"
        "• 可使用多个本地数据库文件作为数据源\n"
        "• 文件名必须包含前缀 \"pelomar_\" 才能被识别\n"
        "• 可在设置中全量刷新所有股票代码和名称\n"
        "\n"
        "【设置】\n"
        "• 语言和主题模式（浅色、深色、跟随系统）\n"
        "• 股票列表的条件提醒范围\n"
        "• 名言警句以及恢复默认数据\n"
        "\n"
        "【注意事项】\n"
        "• 卸载应用或清除应用数据会删除本地数据，请定期导出备份\n"
        "• 导入数据源之前需要先初始化本地数据源",
     "Pelomar User Guide\n"
        "\n"
        "Pelomar is a local, offline investment journal and review tool without a server. All data stays on your device. It supports Chinese/English and light/dark modes.\n"
        "\n"
        "【Stock Management】\n"
        "• Add a stock by entering its code; suggestions are offered for A-shares, Hong Kong and US shares and funds\n"
        "• The stock detail keeps your plan, target prices and remarks\n"
        "• Swipe a list cell to the left for holding, pin to top, tags, favourite and delete\n"
        "• Long-press to start multi-select for batch deletion\n"
        "• Stocks deleted from a normal list move to the delete list, where they can be restored\n"
        "• Deleting from the delete list removes them for good\n"
        "\n"
        "【Trade Records】\n"
        "• Add trades in the stock detail: buy/sell type, shares and price\n"
        "• A holding cost price tracks your returns\n"
        "• By default the trade list of the stock detail shows only trades in progress (opening shares ≠ closing shares)\n"
        "• Its list button switches between:\n"
        "  - All\n"
        "  - Trades (default)\n"
        "  - History\n"
        "• The trades page of the stock list shows trades in progress only; closed trades are in the detail's history\n"
        "\n"
        "【Notes】\n"
        "• Rich-text notes with pictures\n"
        "• Notes can be linked to stocks\n"
        "\n"
        "【Tags】\n"
        "• Custom tags for stocks and notes\n"
        "• Tags can be created, edited and deleted; default tags cannot be deleted\n"
        "\n"
        "【Condition Alerts】\n"
        "• Stocks are marked when they meet or come near their buy/sell conditions\n"
        "• The default near range is 3% and can be changed in the settings under stocks\n"
        "\n"
        "【Data Management】\n"
        "• Export the database to a file, or import a backup from another device\n"
        "• Keep several local database files as data sources\n"
        "• File names must contain the prefix \"pelomar_\" to be recognised\n"
        "• Refresh all stock codes and names in the settings\n"
        "\n"
        "【Settings】\n"
        "• Language and theme mode (light, dark, follow system)\n"
        "• The condition range of the stock list\n"
        "• Sayings and restoring default data\n"
        "\n"
        "【Notes】\n"
        "• Uninstalling the app or clearing its data deletes the local data, so export backups regularly\n"
        "• Initialise the local data source before importing a data source"},
    {"kaicang", "开仓", "Open"},
    {"pingcang", "平仓", "Close"},
    {"gupiaobucunzai", "股票不存在", "Stock not found"},
    {"jihuamaijia", "计划买价", "Plan Buy"},
    {"jihuamaijia_s", "计划卖价", "Plan Sale"},
    {"maijia", "买价", "Buy Price"},
    {"maijia_s", "卖价", "Sale Price"},
    {"zhiyingjia", "止盈", "Take Profit"},
    {"zhiyingjia_maihui", "止盈/买回", "Take Profit (Buy Back)"},
    {"zhisunjia", "止损", "Stop Loss"},
    {"lishi", "历史", "History"},
    {"jiaoyilishi", "交易历史", "Trade History"},
    {"liebiao", "列表", "List"},
    {"guanli", "管理", "Manage"},
    {"qinghekafei", "请咖啡", "Buy Coffee"},
    {"changanbaocunerweima", "长按或截图保存上方二维码", "Long-press or screenshot to save the QR code above"},
    {"weixinsaoyisaoqgz", "微信扫一扫，请作者喝杯咖啡", "Scan with WeChat to buy the author a coffee"},
    {"yibaocundaoxiangce", "已保存到相册", "Saved to Photos"},
    {"xuyaoxiangcequanxian", "需要相册权限才能保存图片", "Photo library permission is required to save the image"},
    {"xiaoxi", "消息", "Message"},
    {"zuixinjia", "最新价", "Latest"},
    {"chakanxiangqing", "查看详情", "View Detail"},
    {"msgNiguanzhude", "你关注的", "Your watch "},
    {"msgYu", " 于 ", " at "},
    {"msgDadao", " 达到", " reached "},
    {"msgDiyuMairuMubiao", "低于买入目标", "below the buy target "},
    {"msgGaoyuMaichuMubiao", "高于卖出目标", "above the sell target "},
    {"msgLe", "了。", "."},
    {"xiaoxishezhi", "消息设置", "Message Settings"},
    {"xiaohongdiantixing", "小红点提醒", "Red Dot Reminder"},
    {"anchicunguolvtixing", "按持仓过滤提醒", "Filter by Holdings"},
    {"maichutixingjinchicang", "卖出提醒仅限持仓股票", "Sell reminders only for held stocks"},
    {"qingkongxiaoxiliebiao", "清空消息列表", "Clear All Messages"},
    {"qingkonghouwufahuifu", "清空后所有消息将被删除，无法恢复", "All messages will be permanently deleted."},
    {"qingkong", "清空", "Clear"},
    {"yiqingkong", "已清空", "Cleared"},
    {"querenshanchu", "确认删除", "Confirm Delete"},
    {"yifuzhidaojianqieban", "已复制到剪贴板", "Copied to the clipboard"},
    {"querenshanchusuoyouxiaoxi", "确定要删除所有消息吗？此操作不可恢复。", "Delete all messages? This cannot be undone."},
    {"xiaoxishuomingtitle", "消息说明", "About Messages"},
    {"xiaoxishuoming",
     "• 当股票的价格、市值或市盈TTM 满足你设置的买入/卖出目标时，会生成一条提醒消息。\n"
        "• 同一只股票、同一方向、同一指标每天最多提醒一次；条件持续满足时，第二天会再次提醒。\n"
        "• 开启“按持仓过滤提醒”后，卖出提醒仅针对持仓股票；买入提醒不受持仓影响。\n"
        "• 标记为停买或停卖的股票，不会收到对应方向的提醒。\n"
        "• “小红点提醒”控制股票列表消息入口上的未读标记。\n"
        "• 打开消息页面后，所有消息都会标记为已读。",
     "• A reminder message is generated when a stock's price, market cap, or PE TTM meets your buy/sell target.\n"
        "• At most one reminder a day for the same stock, direction and value; while the condition stays met, it comes again the next day.\n"
        "• With \"Filter by Holdings\" on, sell reminders are made only for held stocks; buy reminders do not depend on holdings.\n"
        "• A stock marked \"No Buy\" or \"No Sell\" gets no reminders in that direction.\n"
        "• \"Red Dot Reminder\" switches the unread badge on the message entry of the stock list.\n"
        "• Opening the message page marks every message as read."},
    {"bianjibieming", "编辑别名", "Edit Alias"},
    {"bieming", "别名", "Alias"},
    {"biemingbuchaoguo10zi", "别名不超过10字", "Alias cannot exceed 10 characters"},
    {"paixuBianjiRiqi", "编辑日期", "Edit Date"},
    {"paixuGupiaoJiage", "股票价格", "Stock Price"},
    {"paixuChiyouE", "持有额", "Holding Amount"},
    {"paixuShouyilv", "收益率", "Yield"},
    {"paixuShouyie", "收益额", "Profit"},
    {"paixuGupiaoDaima", "股票代码", "Code"},
    {"zhiding", "置顶", "Pin"},
    {"shengxu", "升序", "Ascending"},
    {"jiangxu", "降序", "Descending"},
    {"biaoqianguanli", "标签管理", "Manage tags"},
    {"qingchushaixuan", "清除筛选", "Clear filters"},
    // A key-value store that could not be read at start-up.
    {"errorcunchuwufaduqu", "设置与数据源列表暂时无法读取，本次运行的更改不会保存，请稍后重启应用",
     "The settings and the data-source list cannot be read right now; changes made in this run will not be saved. Please restart the app later"},
    {"guanbi", "关闭", "Close"},
    // Closing waits for the saves still under way.
    {"baocunzhong", "保存中...", "saving..."},
    // The key-value box could not be read at start-up: which data source to open.
    {"errorxuanzeshujuyuan", "无法读取已选的数据源（%1），请选择要打开的数据源文件",
     "The chosen data source cannot be read (%1). Choose the data-source file to open"},
    {"meiyoushujuyuanwenjian", "文稿文件夹中没有数据源文件", "No data-source file in the documents folder"},
    {"tuichu", "退出", "Quit"},
    {"tuodongpaixu", "拖动排序", "Drag to reorder"},
    // The rich-text editor.
    {"chexiao", "撤销", "Undo"},
    {"chongzuo", "重做", "Redo"},
    {"jiacu", "加粗", "Bold"},
    {"xieti", "斜体", "Italic"},
    {"qingchugeshi", "清除格式", "Clear formatting"},
    {"charutupian", "插入图片", "Insert picture"},
    {"wenziyanse", "文字颜色", "Text colour"},
    {"hongse", "红色", "Red"},
    {"huangse", "黄色", "Yellow"},
    {"lvse", "绿色", "Green"},
    {"lanse", "蓝色", "Blue"},
    {"morenyanse", "默认颜色", "Default colour"},
    {"jianqie", "剪切", "Cut"},
    {"fuzhi", "复制", "Copy"},
    {"zhantie", "粘贴", "Paste"},
    {"quanxuanwenben", "全选", "Select all"},
    {"dakailianjie", "打开链接", "Open link"},
    {"duoxuan", "多选", "Multi-select"},
    {"feitupianwenjian", "不是图片文件", "Not a picture file"},
    {"tupianguoda", "图片不能超过 20 MB", "Pictures cannot exceed 20 MB"},
    // The file dialog.
    {"shangyiji", "上一级", "Up one folder"},
    {"zhumulu", "主目录", "Home"},
    {"wendang", "文稿", "Documents"},
    {"xiazai", "下载", "Downloads"},
    {"lujing", "路径", "Path"},
    {"wenjianjiaweikong", "文件夹为空", "This folder is empty"},
    {"wufadakaiwenjianjia", "无法打开此文件夹", "This folder cannot be opened"},
    {"wenjianbucunzai", "文件不存在", "No such file"},
    {"wenjianjiabucunzai", "文件夹不存在", "No such folder"},
    {"wenjianyicunzai", "文件已存在，要替换它吗？", "The file exists already. Replace it?"},
    {"wenjianbushishujuku", "此文件不是本应用的数据库，未导入", "This file is not a database of this app; it was not imported"},
    {"shujuyuanbushishujuku", "此数据源的文件不是本应用的数据库，仍使用当前数据源",
     "This data source's file is not a database of this app; the current data source stays open"},
    {"wenjianzhengzaishiyong", "本应用正在使用此文件，不能替换", "The app uses this file; it cannot be replaced"},
    // A data-source file that cannot be read now (selecting, importing, at start-up).
    {"wenjianwufadakai", "无法打开此文件，请检查它的权限", "This file cannot be opened; check its permissions"},
    {"wenjianzhengbeizhanyong", "此文件正被其他程序使用，请先关闭该程序",
     "This file is in use by another program; close that program first"},
    // At start-up: the chosen data source's file was refused (the reason on the second line).
    {"errorshujuyuanweidakai", "已选的数据源文件未打开，也未被改动：%1\n%2\n请选择要打开的数据源",
     "The chosen data source's file was not opened and was left as it is: %1\n%2\nChoose the data source to open"},
    {"wenjianbushibenyingyongshujuku", "此文件不是本应用的数据库", "This file is not a database of this app"},
    {"meiyouqitashujuyuan", "没有其他可打开的数据源：请移走或重命名此文件，然后重新打开本应用",
     "No other data source can be opened: move or rename this file, then start the app again"},
};

// The lookup form of kEntries, built in one go by the constructor and handed out as const
// afterwards. Other code keeps pointers and references into it, so the lists must not be changed
// once tables() has returned.
struct Tables
{
    // Pairs of table name and table, Chinese first. Langs walks this list in order when it
    // searches by language and takes the first table that matches and holds the key, so the
    // position matters if two names ever share a language.
    QList<QPair<QString, TranslationLibrary::Table>> tables;
    // The keys in the order of kEntries, kept separately because the lookup tables are not meant
    // to preserve it.
    QStringList order;

    Tables()
    {
        TranslationLibrary::Table zh;
        TranslationLibrary::Table en;
        // Sized for the full number of rows up front, so that filling does not have to grow and
        // rearrange the table again and again. The same count fits both languages, as each row
        // adds one text to each.
        zh.reserve(int(std::size(kEntries)));
        en.reserve(int(std::size(kEntries)));
        // Both tables receive the key of each row, so a key missing from one is missing from the
        // other as well. If a key stood in two rows, the later texts would replace the earlier
        // ones, while order would list the key twice.
        for (const Entry &e : kEntries) {
            // The literals are UTF-8, which matters for the Chinese texts: a Latin-1 conversion
            // would turn each of their bytes into a character of its own. The key is converted
            // once, and the list and both tables share its data.
            const QString key = QString::fromUtf8(e.key);
            order << key;
            zh.insert(key, QString::fromUtf8(e.zh));
            en.insert(key, QString::fromUtf8(e.en));
        }
        // The names are part of the lookup: Langs::text asks for "zh" and "en" literally. They
        // carry no country, so a locale such as en_US finds no table "en_US" and goes on to "en";
        // de_DE finds neither and ends at "zh" through the fallback for zh_CN.
        tables = {{QStringLiteral("zh"), zh}, {QStringLiteral("en"), en}};
    }
};

const Tables &tables()
{
    // Built when first asked for, not at program start, so static objects elsewhere may look texts
    // up without depending on the order of initialisation. C++ guarantees that one thread builds
    // it while others wait, and later calls just return it.
    static const Tables t;
    return t;
}

} // namespace

// Creating a translator builds no table and keeps no state of its own; the texts are shared by
// static functions and work without an instance. One object is enough for Qt, and Langs::attach
// gives it the application as parent, which then deletes it.
TranslationLibrary::TranslationLibrary(QObject *parent)
    : QTranslator(parent)
{
}

// Hands out the shared list by reference. Despite the name it yields whole tables, each paired
// with its table name, for callers that have to compare those names themselves, as the search by
// locale does.
const QList<QPair<QString, TranslationLibrary::Table>> &TranslationLibrary::keys()
{
    return tables().tables;
}

// Gives the keys as they stand in kEntries, for callers that need a stable order; the tables are
// meant for finding one key, not for listing them.
const QStringList &TranslationLibrary::keyOrder()
{
    return tables().order;
}

// Compares the full name, case included: "en" is found, "EN" and "en_US" are not. Null tells the
// caller that there is no such table, which Langs treats like a missing key and goes on to its
// next fallback.
const TranslationLibrary::Table *TranslationLibrary::table(QStringView name)
{
    // Bound by reference on purpose: the function returns the address of the table inside the
    // element. With a copy as loop variable that address would be invalid as soon as the function
    // returned. As it is, the pointer stays valid for as long as the static tables exist.
    for (const auto &t : tables().tables) {
        if (t.first == name)
            return &t.second;
    }
    return nullptr;
}

// Qt calls this for qsTrId("baochun") and the like, passing the id as sourceText with no context.
// A null result tells Qt that this translator has nothing, so it asks the next one installed and
// in the end shows the id. Texts that carry a context are turned away at once, which leaves Qt's
// own messages to their translators even when their wording equals one of the keys. The
// disambiguation and the plural count are ignored, as the tables hold one form per text.
QString TranslationLibrary::translate(const char *context, const char *sourceText, const char *, int) const
{
    // Only id-based lookups come without a context; Qt's own texts always have one.
    if ((context && *context) || !sourceText)
        return {};
    const QString key = QString::fromUtf8(sourceText);
    // Looks up in the language current at this moment, so one installed translator serves both
    // languages. A switch needs no reinstalling; it is enough that the bindings are evaluated
    // again, which the engine does on languageChanged.
    const QString text = Langs::text(key);
    // Langs::text returns the key itself when it finds nothing, so equality is read as "not
    // found". Some entries have a text equal to their key, such as "English", or "success" in
    // English. They return null too, but Qt then shows the id, which is the same wording, so the
    // result on screen does not differ.
    return text == key ? QString() : text;
}
