/*
 * Holds the patch screen's texts in one array of rows and turns each language column into a lookup
 * table of its own. The lang functions build their table on the first call and hand out the same
 * one afterwards; TarselHotfixController::gettext picks among them by the current language and
 * searches by the Chinese source text. A new language needs a column in Row, a text in each row, a
 * lang function and a branch in gettext.
 */
#include "client/shell/hotfix/TarselHotfixController.h"

// The patch screen's four text tables. Every text is looked up by its source text; each table maps all 34 keys.
// ("Updating... {0} of {1}" takes sizes with their unit, as the other languages' texts do.)
namespace Vorex::Shell {
namespace {

// One text in its languages. Rows are filled by position, so the order of these members must match
// the order of the texts in kRows; swapping two members would show one language's texts under
// another without a compile error.
struct Row {
    // The key is compared whole: a line break or a full-width comma in it counts, so it must equal
    // the text the controller asks for.
    const char* key;
    const char* en;
    const char* zhtw;
    const char* thai;
    // A row that leaves out its last text still compiles, with a null pointer here, so each row
    // must give all five.
    const char* vi;
};

// The controller fills the numbered marks with ready strings, so a translation must keep the marks
// of its key but may move them within the sentence. A download at 1572864 of 3145728 bytes fills
// {0} and {1} of the updating text with 1.50 and 3.00, each followed by its unit. The unpacking
// text is used for sizes and for plain counts, so its wording must suit both.
constexpr Row kRows[] = {
    {"您当前处于非WIFI环境，更新需要下载\n{0}，是否继续？", "Using mobile data. Confirm download of {0}?",
     "偵測到行動網路，確認下載{0}？", "กำลังใช้ข้อมูลมือถือ ยืนยันดาวน์โหลด {0}?",
     "Đang dùng dữ liệu di động. Xác nhận tải {0}?"},
    {"更新资源版本异常错误，请联系客服或重试", "Update error (Code:500). Contact support or retry",
     "版本更新異常(錯誤碼500)，請聯繫客服或重試", "เกิดข้อผิดพลาดรหัส 500 ติดต่อเจ้าหน้าที่หรือลองอีกครั้ง",
     "Lỗi cập nhật (Mã 500). Liên hệ hỗ trợ hoặc thử lại"},
    {"检查资源更新失败，请联系客服或重试", "Update check failed. Retry or contact support",
     "檢查更新失敗，請重試或聯繫客服", "ตรวจสอบการอัปเดตล้มเหลว ลองอีกครั้งหรือติดต่อเจ้าหน้าที่",
     "Kiểm tra cập nhật thất bại. Thử lại hoặc liên hệ hỗ trợ"},
    {"正在启动脚本", "Initializing game engine...", "遊戲引擎初始化中...", "กำลังเริ่มระบบเกม...",
     "Đang khởi động hệ thống..."},
    {"资源更新数据获取失败，请联系客服", "Data retrieval failed. Contact support", "資料獲取失敗，請聯繫客服",
     "รับข้อมูลล้มเหลว ติดต่อเจ้าหน้าที่", "Truy xuất dữ liệu thất bại. Liên hệ hỗ trợ"},
    {"资源解压缩失败，请联系客服或重试", "File extraction error. Retry with Wi-Fi", "檔案解壓錯誤，建議使用Wi-Fi重試",
     "แตกไฟล์ล้มเหลว แนะนำใช้ Wi-Fi", "Giải nén lỗi. Dùng Wi-Fi để thử lại"},
    {"重试", "Retry", "重試", "ลองอีกครั้ง", "Thử lại"},
    {"初始化数据失败，请重启游戏并重试", "Initialization failed. Please restart the game",
     "初始化資料失敗，請重新啟動遊戲並重試", "เกิดข้อผิดพลาดในการเตรียมข้อมูล กรุณาเริ่มเกมใหม่",
     "Khởi tạo dữ liệu thất bại, vui lòng khởi động lại trò chơi và thử lại"},
    {"异常提示", "System Alert", "異常提示", "แจ้งเตือนข้อผิดพลาด", "Thông báo lỗi"},
    {"无法连接服务器，请检查您的网络连接", "Connection failed. Check your internet connection",
     "無法連接伺服器，請檢查您的網路連線", "เชื่อมต่อเซิร์ฟเวอร์ล้มเหลว กรุณาตรวจสอบการเชื่อมต่อเครือข่าย",
     "Không thể kết nối máy chủ, vui lòng kiểm tra kết nối mạng"},
    {"服务器数据异常，请联系客服或重试", "Server data anomaly detected. Contact support or retry",
     "伺服器資料異常，請聯繫客服或重試", "ข้อมูลเซิร์ฟเวอร์ผิดปกติ กรุณาติดต่อฝ่ายบริการหรือลองอีกครั้ง",
     "Dữ liệu máy chủ bất thường, vui lòng liên hệ hỗ trợ hoặc thử lại"},
    {"发现可预先下载新版本资源，推荐下载\n需要存储空间：{0}",
     "Pre-download available for new version (Requires {0} storage)",
     "發現可預先下載新版本資源，建議下載\n需要儲存空間：{0}",
     "พบทรัพยากรเวอร์ชันใหม่ที่ดาวน์โหลดล่วงหน้าได้\nต้องการพื้นที่จัดเก็บ: {0}",
     "Phát hiện phiên bản mới có thể tải trước, đề xuất tải xuống\nDung lượng cần thiết: {0}"},
    {"发现新版本，需要下载{0}，是否更新？", "New version available. Download {0} now?",
     "發現新版本，需要下載{0}，是否更新？", "พบเวอร์ชันใหม่ ต้องการดาวน์โหลด {0} ต้องการอัปเดตหรือไม่?",
     "Phát hiện phiên bản mới, cần tải {0}, bạn có muốn cập nhật không?"},
    {"版本更新", "Game Update", "版本更新", "อัปเดตเวอร์ชัน", "Cập nhật phiên bản"},
    {"正在更新 {0}/{1}", "Updating... {0} of {1}", "正在更新 {0}/{1}", "กำลังอัปเดต {0}/{1}", "Đang cập nhật {0}/{1}"},
    {"正在解压 {0}/{1}（此过程不消耗流量）", "Unpacking files ({0}/{1}) - No network usage",
     "正在解壓縮 {0}/{1}（此過程不消耗流量）", "กำลังแตกไฟล์ {0}/{1} (ไม่ใช้ปริมาณข้อมูลในขั้นตอนนี้)",
     "Đang giải nén {0}/{1} (Không tiêu thụ dữ liệu trong quá trình này)"},
    {"存储空间不足，请释放部分空间后重试\n需要存储空间：{0}", "Insufficient storage. Free up {0} space to continue",
     "儲存空間不足，請釋放部分空間後重試\n需要儲存空間：{0}",
     "พื้นที่จัดเก็บไม่เพียงพอ กรุณาปล่อยพื้นที่แล้วลองอีกครั้ง\nต้องการพื้นที่จัดเก็บ: {0}",
     "Không đủ dung lượng lưu trữ, vui lòng giải phóng không gian và thử lại\nDung lượng cần thiết: {0}"},
    {"空间不足", "Storage Full", "空間不足", "พื้นที่ไม่เพียงพอ", "Thiếu dung lượng"},
    {"开始游戏", "Play Now", "開始遊戲", "เริ่มเกม", "Bắt đầu trò chơi"},
    {"更新", "Update", "更新", "อัปเดต", "Cập nhật"},
    {"跳过", "Skip", "跳過", "ข้าม", "Bỏ qua"},
    {"继续", "Continue", "繼續", "ดำเนินการต่อ", "Tiếp tục"},
    {"我要更新", "Update Now", "立即更新", "อัปเดตทันที", "Cập nhật ngay"},
    {"推荐更新", "Recommended Update", "建議更新", "แนะนำให้อัปเดต", "Đề xuất cập nhật"},
    {"预先下载", "Pre-load", "預先下載", "ดาวน์โหลดล่วงหน้า", "Tải trước"},
    {"正在初始化", "Initializing system...", "正在初始化...", "กำลังเตรียมข้อมูล...", "Đang khởi tạo..."},
    {"正在加载数据", "Loading game data...", "正在載入資料...", "กำลังโหลดข้อมูล...", "Đang tải dữ liệu..."},
    {"正在构建世界", "Generating world...", "正在構建世界...", "กำลังสร้างโลก...", "Đang xây dựng thế giới..."},
    {"正在检查资源更新", "Checking for updates", "正在檢查資源更新", "กำลังตรวจสอบการอัปเดต",
     "Đang kiểm tra cập nhật tài nguyên"},
    {"正在请求资源更新", "Synchronizing with server", "正在請求資源更新", "กำลังร้องขอการอัปเดต",
     "Đang yêu cầu cập nhật tài nguyên"},
    {"更新资源版本异常错误，点击重试按钮修复文件并退出游戏，然后请重启游戏并重试",
     "Update failed. Click Retry to validate files and restart",
     "資源版本更新異常，點擊重試按鈕修復檔案並退出遊戲，然後請重新啟動遊戲",
     "เกิดข้อผิดพลาดในการอัปเดต กรุณากดปุ่มลองอีกครั้งเพื่อซ่อมแซมไฟล์ แล้วเริ่มเกมใหม่",
     "Lỗi cập nhật phiên bản tài nguyên, nhấn thử lại để sửa tệp và thoát game, sau đó khởi động lại"},
    {"更新资源版本异常错误，请联系客服", "Critical update error. Contact support immediately",
     "資源版本更新異常，請聯繫客服人員", "เกิดข้อผิดพลาดในการอัปเดต กรุณาติดต่อฝ่ายบริการ",
     "Lỗi cập nhật phiên bản tài nguyên, vui lòng liên hệ hỗ trợ"},
    {"资源更新下载异常，请联系客服或重试", "Download corrupted. Retry or contact support",
     "資源下載異常，請聯繫客服或重新嘗試", "ดาวน์โหลดทรัพยากรผิดปกติ กรุณาติดต่อฝ่ายบริการหรือลองอีกครั้ง",
     "Lỗi tải cập nhật tài nguyên, liên hệ hỗ trợ hoặc thử lại"},
    {"客户端已升级新版本，请前往应用商店更新", "Client update required. Visit app store to upgrade",
     "用戶端已升級新版本，請前往應用程式商店更新", "ไคลเอนต์เวอร์ชันใหม่แล้ว กรุณาอัปเดตผ่านร้านค้าแอป",
     "Phiên bản client đã được nâng cấp, vui lòng cập nhật qua cửa hàng ứng dụng"},
};

// `column` is a pointer to a member of Row, so one loop serves every language: with &Row::vi,
// row.*column reads row.vi.
TarselHotfixController::TextTable Build(const char* Row::*column) {
    TarselHotfixController::TextTable table;
    // emplace leaves an existing entry alone: if two rows had the same key, the first would win
    // and the second would never be shown.
    for (const Row& row : kRows)
        table.emplace(row.key, row.*column);
    return table;
}

} // namespace

// The table is a function-local static: it is built once, even when several threads arrive
// together, and a language that is never asked for is never built. The reference stays valid until
// the program ends, so callers may keep a pointer to the table, as gettext does during its search.
const TarselHotfixController::TextTable& TarselHotfixController::lang_en() {
    static const TextTable table = Build(&Row::en);
    return table;
}
const TarselHotfixController::TextTable& TarselHotfixController::lang_zhtw() {
    static const TextTable table = Build(&Row::zhtw);
    return table;
}
const TarselHotfixController::TextTable& TarselHotfixController::lang_thai() {
    static const TextTable table = Build(&Row::thai);
    return table;
}
const TarselHotfixController::TextTable& TarselHotfixController::lang_vi() {
    static const TextTable table = Build(&Row::vi);
    return table;
}

} // namespace Vorex::Shell
