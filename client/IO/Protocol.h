/*
 * Gives the protocol's numbers as compile-time constants, with two tables for finding log names at
 * run time. Each module namespace builds its commands from its own kModule, so an entry can't
 * carry another module's number by slip. The module and command go into the request header and
 * into getHash, so changing a number changes the check value too. getRequestName searches
 * kAllModules first and then kAllCommands; both tables are kept by hand, and a new constant gets
 * its log name once it is added there. The status and reply-state groups are plain ints without a
 * lookup table.
 */
#pragma once
// The farm protocols' numbers in one place: module/command pairs with the names the links log
// them under, and the reply states. The request builders, the reply dispatchers, the request-name
// table and the local farm server all use these, so the two sides cannot drift apart.

namespace proto {

// A command is identified by the pair, not by cmd alone: cmd 2 cancels an order under module 1 but
// asks for a new captcha under module 255. Copies are cheap and stay valid, because logName points
// at a string literal that lives as long as the program.
struct Command_c
{
    // Held in the entry itself so that getHash and the name lookup can work from a Command_c
    // without knowing which namespace it came from.
    int module;
    int cmd;
    const char *logName;   // UTF-8; null where the log shows the module's name alone
};

namespace partner {
// Zero is a real module number, so a header or Command_c left at zero reads as this module and not
// as "no module".
constexpr int kModule = 0;
// The closing space is the separator: getRequestName joins the module's and the command's names
// with nothing between them. It decodes both with QString::fromUtf8, so these literals have to
// stay UTF-8.
constexpr char kName[] = "Lumeno网用户 ";
constexpr Command_c kMachineInfo{kModule, 71, "Lumeno网账号登录成功，收到存储返回的成功消息后将机器信息返回给存储"};
// getRequestName(0, 50) returns the module's prefix alone. user::kPartnerSessionId has the same
// cmd under module 255 and does have a name, so the module number has to be compared as well.
constexpr Command_c kSessionId{kModule, 50, nullptr};
} // namespace partner

namespace order {
constexpr int kModule = 1;
constexpr char kName[] = "订单 ";
constexpr Command_c kList{kModule, 0, "获取用户订单列表"};
// TcpClientSocket also starts its running check value from this pair, 1/1, while a job's body
// arrives. The result is therefore the check value of a create request with that body, worked out
// before the request is built.
constexpr Command_c kCreate{kModule, 1, "生成订单"};
constexpr Command_c kCancel{kModule, 2, "取消订单"};
constexpr Command_c kCancelSubJob{kModule, 3, "取消子任务"};
constexpr Command_c kSubJobList{kModule, 4, "获取子任务列表"};
constexpr Command_c kPreview{kModule, 5, "在线预览"};
constexpr Command_c kDetail{kModule, 10, "查询订单详情"};
constexpr Command_c kDispatch{kModule, 20, "订单调度"};
constexpr Command_c kDispatchList{kModule, 21, "查询可以调度的订单列表"};
constexpr Command_c kStatePush{kModule, 100, nullptr};
constexpr Command_c kSubJobCancelCharge{kModule, 193, "获取取消子任务扣费数据"};
constexpr Command_c kCancelReason{kModule, 194, "保存取消订单原因"};
constexpr Command_c kCancelCharge{kModule, 195, "获取取消任务扣费数据"};
constexpr Command_c kFileNotFound{kModule, 196, "订单上传文件未找到"};
constexpr Command_c kDeleteOnline{kModule, 197, "客户端删除线上订单"};
constexpr Command_c kUploadStarted{kModule, 198, "线上订单开始上传文件"};
constexpr Command_c kResultPushAck{kModule, 199, "确认接收到渲染结果推送"};
} // namespace order

namespace material {
constexpr int kModule = 5;
constexpr char kName[] = "材质库 ";
constexpr Command_c kFolders{kModule, 0, "查询目录"};
constexpr Command_c kDelete{kModule, 1, "删除材质"};
} // namespace material

namespace projectOrder {
constexpr int kModule = 7;
constexpr char kName[] = "提交项目订单 ";
constexpr Command_c kCommit{kModule, 0, "提交任务"};
constexpr Command_c kCommitReply{kModule, 1, nullptr};
// 828 and 829 also exist under project, module 247, without log names. getRequestName(7, 828) adds
// this text, while getRequestName(247, 828) stops at the prefix.
constexpr Command_c kManualRerender{kModule, 828, "手动补帧"};
constexpr Command_c kAutoRerender{kModule, 829, "自动补帧（一键重渲）"};
} // namespace projectOrder

namespace thirdParty {
constexpr int kModule = 9;
constexpr char kName[] = "第三方 ";
constexpr Command_c kRechargeLink{kModule, 901, "充值链接"};
} // namespace thirdParty

namespace fileLink {
constexpr int kModule = 10;
// farmSystem, module 20, has the very same prefix, so in a log line the command's name is what
// tells the two modules apart.
constexpr char kName[] = "文件服务器 ";
constexpr Command_c kHeartbeat{kModule, 1000, "心跳"};
constexpr Command_c kLogin{kModule, 1001, "登录"};
} // namespace fileLink

namespace upload {
constexpr int kModule = 11;
constexpr char kName[] = "上传 ";
// The offline counterparts of ask, chunk and check are six higher: 1100 and 1106, 1101 and 1107,
// 1102 and 1108. kAskUploadIdOffline and kCancel don't belong to that step, so use the constants
// and don't compute one number from another.
constexpr Command_c kAsk{kModule, 1100, "上传询问"};
constexpr Command_c kChunk{kModule, 1101, "开始上传"};
constexpr Command_c kCheck{kModule, 1102, "上传结束，校验"};
constexpr Command_c kAskUploadIdOffline{kModule, 1105, "询问uploadid（线下）"};
constexpr Command_c kAskOffline{kModule, 1106, "上传询问（线下）"};
constexpr Command_c kChunkOffline{kModule, 1107, "开始上传（线下）"};
constexpr Command_c kCheckOffline{kModule, 1108, "上传结束，校验（线下）"};
constexpr Command_c kCancel{kModule, 1109, "取消上传"};
} // namespace upload

namespace download {
constexpr int kModule = 12;
constexpr char kName[] = "下载 ";
constexpr Command_c kDone{kModule, 880, "下载成功"};
constexpr Command_c kDoneOffline{kModule, 881, "下载成功（线下）"};
// Here the offline numbers are ten higher, not six as for uploads: 1200 and 1210, 1201 and 1211,
// 1202 and 1212. The pair 880 and 881 differs by one, so no single offset holds for the whole
// module.
constexpr Command_c kFileAsk{kModule, 1200, "文件下载询问"};
constexpr Command_c kFolderAsk{kModule, 1201, "文件夹下载询问（批量下载）"};
constexpr Command_c kData{kModule, 1202, "申请下载"};
constexpr Command_c kFileAskOffline{kModule, 1210, "文件下载询问（线下）"};
constexpr Command_c kFolderAskOffline{kModule, 1211, "文件夹下载询问（批量下载）（线下）"};
constexpr Command_c kDataOffline{kModule, 1212, "申请下载（线下）"};
constexpr Command_c kPauseOffline{kModule, 1213, "下载暂停（线下）"};
} // namespace download

namespace webDisk {
constexpr int kModule = 13;
constexpr char kName[] = "网盘 ";
constexpr Command_c kRecycleDelete{kModule, 6, "在回收站中删除文件"};
constexpr Command_c kListOffline{kModule, 420, "获取网盘目录（线下）"};
constexpr Command_c kParentOffline{kModule, 423, "获取文件的父目录（线下）"};
constexpr Command_c kProjectDiskId{kModule, 427, "获取项目的网盘id（线下）"};
constexpr Command_c kResultDiskId{kModule, 428, "获取项目的结果网盘id"};
constexpr Command_c kList{kModule, 1301, "获取网盘目录"};
constexpr Command_c kDelete{kModule, 1302, "删除文件"};
constexpr Command_c kParent{kModule, 1304, "获取文件的父目录"};
constexpr Command_c kRestore{kModule, 1306, "还原回收站中的文件"};
constexpr Command_c kListBs{kModule, 1311, "获取网盘目录(BS)"};
constexpr Command_c kListBsPage{kModule, 1312, nullptr};
constexpr Command_c kRecycleList{kModule, 1313, "获取回收站目录"};
constexpr Command_c kCapacity{kModule, 1314, "容量显示"};
} // namespace webDisk

namespace mayaDrive {
constexpr int kModule = 14;
constexpr char kName[] = "maya驱动盘 ";
constexpr Command_c kQuery{kModule, 1401, "查询maya驱动盘"};
constexpr Command_c kCreate{kModule, 1402, "创建maya驱动盘"};
constexpr Command_c kDelete{kModule, 1403, "删除maya驱动盘"};
constexpr Command_c kDeleteFile{kModule, 1404, "删除文件或文件夹"};
} // namespace mayaDrive

namespace farmSystem {
constexpr int kModule = 20;
constexpr char kName[] = "文件服务器 ";
// The log names of 2000 to 2002 describe events (a failed connection, a lost one, a failed login),
// while those from 2010 on describe requests.
constexpr Command_c kConnectFailed{kModule, 2000, "农场连接失败"};
constexpr Command_c kConnectLost{kModule, 2001, "农场连接中断"};
constexpr Command_c kLoginFailed{kModule, 2002, "农场登录失败"};
constexpr Command_c kEnable{kModule, 2010, "启用农场"};
constexpr Command_c kDisable{kModule, 2011, "禁用农场"};
constexpr Command_c kFarmInfo{kModule, 2012, "询问农场信息"};
constexpr Command_c kSpeedTestUrl{kModule, 2013, "查询测试网速的网址"};
constexpr Command_c kRechargeSuccess{kModule, 2014, nullptr};   // a push; the last farm-system command
} // namespace farmSystem

namespace project {
// Commands 2, 3, 4, 5 and 10 repeat both the numbers and the log names of the order module. A
// dispatcher has to look at the module before the command: 1/2 and 247/2 are both a cancel, and in
// the log the prefix alone separates them.
constexpr int kModule = 247;
constexpr char kName[] = "线下项目和订单 ";
constexpr Command_c kCancel{kModule, 2, "取消订单"};
constexpr Command_c kCancelSubJob{kModule, 3, "取消子任务"};
constexpr Command_c kSubJobList{kModule, 4, "获取子任务列表"};
constexpr Command_c kPreview{kModule, 5, "在线预览"};
constexpr Command_c kDetail{kModule, 10, "查询订单详情"};
constexpr Command_c kMayaCommit{kModule, 800, "单个maya任务提交"};
constexpr Command_c kMayaBatchCommit{kModule, 801, "多个maya任务提交"};
constexpr Command_c kPriorityChoice{kModule, 803, "优先帧渲染完成后继续渲染或取消渲染"};
constexpr Command_c kMaxCommit{kModule, 820, "单个max任务提交"};
constexpr Command_c kMaxBatchCommit{kModule, 821, "max任务批量提交"};
constexpr Command_c kMaxManualRerender{kModule, 828, nullptr};
constexpr Command_c kMaxAutoRerender{kModule, 829, nullptr};
// Maya re-renders have numbers of their own, 830 and 831, beside 828 and 829 for Max, so the
// sender has to know the project's program as well as whether the re-render is manual or
// automatic.
constexpr Command_c kMayaManualRerender{kModule, 830, "maya补帧"};
constexpr Command_c kMayaAutoRerender{kModule, 831, "maya重渲"};
constexpr Command_c kBatchChange{kModule, 850, "编辑批次（新增或修改）"};
constexpr Command_c kBatchQuery{kModule, 851, "查询批次"};
constexpr Command_c kProjectList{kModule, 860, "获取项目列表"};
constexpr Command_c kProjectOrders{kModule, 861, "获取项目订单列表"};
constexpr Command_c kProjectDetail{kModule, 862, "获取项目详情"};
constexpr Command_c kRerenderQuery{kModule, 863, "补帧查询"};
// Neither this nor kContinueChoiceReply has a log name, so 872 and 873 give the same text from
// getRequestName, the module's prefix.
constexpr Command_c kContinueChoice{kModule, 872, nullptr};
constexpr Command_c kContinueChoiceReply{kModule, 873, nullptr};
} // namespace project

namespace user {
constexpr int kModule = 255;
constexpr char kName[] = "用户 ";
// The file-server link has its own heartbeat and login, 10/1000 and 10/1001, with the same command
// names as these; the prefix shows which link a log line is about.
constexpr Command_c kHeartbeat{kModule, 0, "心跳"};
constexpr Command_c kLogin{kModule, 1, "登录"};
constexpr Command_c kNewCaptcha{kModule, 2, "索要新的验证码"};
constexpr Command_c kMessages{kModule, 3, "查询消息中心数据"};
constexpr Command_c kDeleteMessages{kModule, 4, "删除消息"};
constexpr Command_c kAnnouncements{kModule, 5, "公告查询"};
constexpr Command_c kBalance{kModule, 6, "余额查询"};
constexpr Command_c kWebToken{kModule, 10, "获取登录网站所需token"};
constexpr Command_c kOfflinePackage{kModule, 11, "线下套餐查询"};
constexpr Command_c kClientReady{kModule, 12, "客户端初始化完毕"};
constexpr Command_c kUploadSpeed{kModule, 15, "提供当前上传订单的网速和一些订单信息"};
constexpr Command_c kSessionEnd{kModule, 30, nullptr};
constexpr Command_c kSetClearDays{kModule, 40, "设置自动清空线上结果文件的日期"};
constexpr Command_c kAskClearDays{kModule, 41, "查询自动清空线上结果文件的日期"};
constexpr Command_c kPartnerSessionId{kModule, 50, "获取Lumeno网登录所需sessionId"};
} // namespace user

// Every command above, module by module (the log-name lookup walks this).
constexpr Command_c kAllCommands[] = {
    partner::kMachineInfo, partner::kSessionId,
    order::kList, order::kCreate, order::kCancel, order::kCancelSubJob, order::kSubJobList, order::kPreview, order::kDetail, order::kDispatch, order::kDispatchList, order::kStatePush, order::kSubJobCancelCharge, order::kCancelReason, order::kCancelCharge, order::kFileNotFound, order::kDeleteOnline, order::kUploadStarted, order::kResultPushAck,
    material::kFolders, material::kDelete,
    projectOrder::kCommit, projectOrder::kCommitReply, projectOrder::kManualRerender, projectOrder::kAutoRerender,
    thirdParty::kRechargeLink,
    fileLink::kHeartbeat, fileLink::kLogin,
    upload::kAsk, upload::kChunk, upload::kCheck, upload::kAskUploadIdOffline, upload::kAskOffline, upload::kChunkOffline, upload::kCheckOffline, upload::kCancel,
    download::kDone, download::kDoneOffline, download::kFileAsk, download::kFolderAsk, download::kData, download::kFileAskOffline, download::kFolderAskOffline, download::kDataOffline, download::kPauseOffline,
    webDisk::kRecycleDelete, webDisk::kListOffline, webDisk::kParentOffline, webDisk::kProjectDiskId, webDisk::kResultDiskId, webDisk::kList, webDisk::kDelete, webDisk::kParent, webDisk::kRestore, webDisk::kListBs, webDisk::kListBsPage, webDisk::kRecycleList, webDisk::kCapacity,
    mayaDrive::kQuery, mayaDrive::kCreate, mayaDrive::kDelete, mayaDrive::kDeleteFile,
    farmSystem::kConnectFailed, farmSystem::kConnectLost, farmSystem::kLoginFailed, farmSystem::kEnable, farmSystem::kDisable, farmSystem::kFarmInfo, farmSystem::kSpeedTestUrl, farmSystem::kRechargeSuccess,
    project::kCancel, project::kCancelSubJob, project::kSubJobList, project::kPreview, project::kDetail, project::kMayaCommit, project::kMayaBatchCommit, project::kPriorityChoice, project::kMaxCommit, project::kMaxBatchCommit, project::kMaxManualRerender, project::kMaxAutoRerender, project::kMayaManualRerender, project::kMayaAutoRerender, project::kBatchChange, project::kBatchQuery, project::kProjectList, project::kProjectOrders, project::kProjectDetail, project::kRerenderQuery, project::kContinueChoice, project::kContinueChoiceReply,
    user::kHeartbeat, user::kLogin, user::kNewCaptcha, user::kMessages, user::kDeleteMessages, user::kAnnouncements, user::kBalance, user::kWebToken, user::kOfflinePackage, user::kClientReady, user::kUploadSpeed, user::kSessionEnd, user::kSetClearDays, user::kAskClearDays, user::kPartnerSessionId,
};

// Kept apart from the commands because the two lookups fail differently: an unlisted module gives
// an empty string, while an unlisted command still gives its module's prefix.
struct Module_c
{
    int module;
    const char *logName;   // UTF-8, ending in one space
};

// getRequestName stops at the first row with the number, so a second row for the same module would
// never be reached. A module without a row logs as an empty name even when its commands are in
// kAllCommands.
constexpr Module_c kAllModules[] = {
    {partner::kModule, partner::kName},
    {order::kModule, order::kName},
    {material::kModule, material::kName},
    {projectOrder::kModule, projectOrder::kName},
    {thirdParty::kModule, thirdParty::kName},
    {fileLink::kModule, fileLink::kName},
    {upload::kModule, upload::kName},
    {download::kModule, download::kName},
    {webDisk::kModule, webDisk::kName},
    {mayaDrive::kModule, mayaDrive::kName},
    {farmSystem::kModule, farmSystem::kName},
    {project::kModule, project::kName},
    {user::kModule, user::kName},
};

// An order's status in the business server's order rows ("YW_STATUS"): a new order waits for its
// files, then renders until its frames are done; a cancelled one leaves the rendering queue; a
// missing file makes it abnormal.
namespace orderStatus {
// The values don't rise with an order's progress: kRendering is 2, while kUploading is 3 and
// kQueued is 4. Compare for equality, since a test such as status >= kRendering would also take in
// cancelled (7) and abnormal (9).
constexpr int kWaitingUpload = 1;
constexpr int kRendering = 2;
constexpr int kUploading = 3;
constexpr int kQueued = 4;
constexpr int kRendered = 5;
constexpr int kCancelled = 7;
constexpr int kAbnormal = 9;
// A sub-job's "status": rendering, queued, paused, its frames rendered, failed, cancelled.
constexpr int kSubJobRendering = 0;
// Sub-jobs have a scale of their own that overlaps the order's: 5 is a cancelled sub-job but a
// rendered order, and 2 is a paused sub-job but a rendering order. Both are plain ints, so the
// compiler won't catch a mix-up. The scale starts at 0, so a field left at zero reads as
// rendering.
constexpr int kSubJobQueued = 1;
constexpr int kSubJobPaused = 2;
constexpr int kSubJobFinished = 3;
constexpr int kSubJobFailed = 4;
constexpr int kSubJobCancelled = 5;
} // namespace orderStatus

// Reply states (RecvPackageHead_c::nState). Where online and offline (project) requests differ,
// the offline value follows the online one.
namespace state {
// File-server link login (10/1001) and the business login (255/1).
constexpr int kLinkLoginAccepted = 100102;
// The value is the command times 100 plus an outcome: 1001 * 100 + 3 = 100103. Such states don't
// fit in 16 bits, so keep them in an int or a qint32 like nState.
constexpr int kLinkLoginRefused = 100103;

// The web disk (13/1301 a folder listed, 13/1304 a parent path found, 13/1306 an entry restored).
constexpr int kWebDiskFound = 130102;

// The user login (255/1): accepted, refused, a captcha needed (a picture comes with 5 and 41-43),
// the client's version too old (10), a newer one out (11), the same with a download link (12).
constexpr int kLoginAccepted = 0;
// Refused is both 1 and 41, and frozen is both 3 and 42; the second value of each pair comes with
// a captcha picture. Code that handles the plain outcome has to handle its captcha form too.
constexpr int kLoginRefused = 1;
constexpr int kLoginSiteDown = 2;
constexpr int kLoginFrozen = 3;
constexpr int kLoginWrongCaptcha = 5;
constexpr int kLoginBadAddress = 8;
constexpr int kLoginUnknownFault = 9;
constexpr int kLoginVersionRequired = 10;
constexpr int kLoginVersionNewer = 11;
constexpr int kLoginVersionWithLink = 12;
constexpr int kLoginServerFault = 13;
constexpr int kLoginRefusedCaptcha = 41;
constexpr int kLoginFrozenCaptcha = 42;
constexpr int kLoginServerDownCaptcha = 43;

// Upload ids of project files (11/1105): given, or the file or folder is on the disk already.
constexpr int kUploadIdsGivenOffline = 110500, kUploadOnDiskOffline = 110505;
// Upload ask (11/1100, 11/1106).
constexpr int kUploadGo = 110003, kUploadGoOffline = 110603;
// Follows the command: ask 1100 gives 110004 and offline ask 1106 gives 110604. Because the upload
// commands are six apart, the offline states for ask, chunk and check are 600 higher.
constexpr int kUploadAlreadyThere = 110004, kUploadAlreadyThereOffline = 110604;
constexpr int kUploadAwaitingCheck = 110008, kUploadAwaitingCheckOffline = 110608;
constexpr int kUploadUnknown = 110005, kUploadUnknownOffline = 110605;
// A single value, unlike its neighbours, so a handler that tests an online and an offline value
// for the other outcomes has one to test here.
constexpr int kUploadDiskFull = 110002;
// Upload chunk (11/1101, 11/1107).
constexpr int kChunkAccepted = 110100, kChunkAcceptedOffline = 110700;
constexpr int kChunkBadOffset = 110101, kChunkBadOffsetOffline = 110701;
// The last two digits have a meaning within one command only: 02 is an unknown file in a chunk
// reply (110102) but a failed check in an end-check reply (110202). Compare the whole value.
constexpr int kChunkUnknownFile = 110102, kChunkUnknownFileOffline = 110702;
constexpr int kChunkWriteFailed = 110103, kChunkWriteFailedOffline = 110703;
// Upload end check (11/1102, 11/1108).
constexpr int kCheckPassed = 110200, kCheckPassedOffline = 110800;
constexpr int kCheckFailed = 110202, kCheckFailedOffline = 110802;
// Upload cancel (11/1109): the file server dropped the upload.
constexpr int kUploadCancelled = 110901;

// Download asks (12/1200, 12/1210 for a file; 12/1201, 12/1211 for a folder).
constexpr int kFileAskOk = 120001, kFileAskOkOffline = 3202;
// Offline download states don't follow the command: 12/1210 answers 3203 where 12/1200 answers
// 120002. The step of 600 that links the upload states doesn't work here.
constexpr int kFileAskUnknown = 120002, kFileAskUnknownOffline = 3203;
constexpr int kFileAskCleaned = 120003;
constexpr int kFolderAskOk = 120101, kFolderAskOkOffline = 3212;
constexpr int kFolderAskUnknown = 120102, kFolderAskUnknownOffline = 3213;
constexpr int kFolderAskCleaned = 120103;
// Download data (12/1202, 12/1212).
constexpr int kDataChunk = 3228, kDataChunkOffline = 3028;
// Finished, chunk and refused are 3227, 3228 and 3229 online and 200 lower offline. The end of the
// data has the smaller number, so the order of the values says nothing about the order of the
// replies.
constexpr int kDataFinished = 3227, kDataFinishedOffline = 3027;
constexpr int kDataRefused = 3229, kDataRefusedOffline = 3029;
// Lies outside both runs of data states, so a range test over 3227 to 3229 would not catch it.
constexpr int kDataGone = 30211;
} // namespace state

} // namespace proto
