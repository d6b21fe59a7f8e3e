/*
 * Fills one object with the plug-in's texts in the language named in the client's registry
 * settings. The constructor runs loadLanguage, which reads the value through readLanguage and then
 * calls exactly one of fillEnglish and fillChinese. Both write into the same members, so the last
 * fill decides what callers see, and a member that only one of them assigns keeps its former
 * content after the other has run. Besides the texts, the fill sets the two string resource ids
 * that the action descriptions take over at load, and languageCode, which the price query uses to
 * pick its server setting.
 */
#include "TrelvixMessageTable.h"

#include "SettingsKey.h"
#include "TextConvert.h"

#include "Win32.h"

#include <vector>

// The narrow texts are kept in code page 936 whatever the system's code page is (utf8ToGbk).
namespace {

// Returns the client's Language value, or an empty string when the key cannot be opened, the value
// is missing, is not a string, or is too long for the buffer. The caller does not learn which of
// these happened: loadLanguage treats an empty result like an unknown language and falls through
// to Chinese.
std::wstring readLanguage()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, platform::kClientSettingsKeyWide.text, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::wstring();
    // The registry does not promise a terminating zero on a stored string. The buffer starts out
    // zeroed and has 256 characters, while the size passed on covers 255 of them (510 bytes with
    // two-byte characters), so the last one stays zero and the string built from buffer.data()
    // ends inside the buffer.
    std::vector<wchar_t> buffer(256, L'\0');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>((buffer.size() - 1) * sizeof(wchar_t));
    const LSTATUS status = RegQueryValueExW(key, L"Language", nullptr, &type,
                                            reinterpret_cast<LPBYTE>(buffer.data()), &size);
    // The key is closed before the result is looked at, so the error return below needs no
    // clean-up of its own.
    RegCloseKey(key);
    // A value longer than 510 bytes makes the query fail with a status other than ERROR_SUCCESS,
    // so an oversized text is dropped here and not cut short. The type test keeps numbers and
    // binary data from being read as characters. REG_EXPAND_SZ is accepted, but its environment
    // variables are not expanded.
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::wstring();
    return std::wstring(buffer.data());
}

} // namespace

// The members' initialisers have run by this point: the ids are 0 and the strings empty. Texts
// that the chosen language does not set therefore read as empty on a new table.
TrelvixMessageTable::TrelvixMessageTable()
{
    loadLanguage();
}

// Can be called again to pick up a changed setting. The comparison is exact and case-sensitive:
// "en-us" fills English, "zh-cn" fills Chinese and records the code, and "en-US" or a missing
// value fills Chinese with languageCode left empty. Code that tests languageCode must therefore
// not take an empty string to mean that no texts were loaded.
void TrelvixMessageTable::loadLanguage()
{
    const std::wstring language = readLanguage();
    // Cleared first because the fall-through path assigns it only for "zh-cn"; without this, a
    // reload from "en-us" to an unknown value would show Chinese texts while languageCode still
    // said English.
    languageCode.clear();
    productName = L"Korvane";
    if (language == L"en-us") {
        languageCode = L"en-us";
        productName = L"Korvane";
        fillEnglish();
        // Leaving here is what keeps the English texts: the fillChinese call at the end of the
        // method would overwrite them.
        return;
    }
    if (language == L"zh-cn")
        languageCode = L"zh-cn";
    fillChinese();
}

// Leaves dlgSpeedEconomy, priceParamsTotalLabel, labelOriginalSize and priceFramePriceLabel
// unassigned. They are empty on a new table but still hold Chinese after a switch from Chinese to
// English on the same object. A text added here needs its counterpart in fillChinese, or it will
// be missing or stale in the other language.
void TrelvixMessageTable::fillEnglish()
{
    // String resource ids of this module, not texts. initTrelvixGlobals copies them into the
    // submit and about action descriptions, so each must name an existing string in the module's
    // resources.
    submitResourceId = 8;
    aboutResourceId = 9;
    netWsaStartupFailed = L"WSAStartup failed.";
    // The texts with %d are format strings: TrelvixNet turns each %d into %ld and passes long
    // values. The number and order of the places must match between the languages. Both numbers
    // here are raw version words, so version 1.1 prints as 257 (1 * 256 + 1) and version 2.2 as
    // 514.
    netWsaVersionMismatch = L"windows socket version %d and current version %d error.";
    netSocketFailed = L"create socket error:%d。";
    netResolveFailed = L"domain resolution failed:%d。";
    netConnectFailed = L"connect to the server failed:%d";
    netSendFailed = L"send the request failed:%d";
    netReplyFormatError = L"the server returns information format error";
    commitFileHandleFailed = L"get FILE HANDLE failed. ";
    commitCopyFailed = L"copy file failed.";
    commitDiskFull = L"there is insufficient space on the system disk.";
    commitScenePathFailed = L"get scene file path failed.";
    errCameraNamesTooLong = L"Error：the names of the rendering cameras are too long in total."; // the camera-name length check needs a text
    warnNotViewMode = L"warning:area to render is not View model\r\n";
    dlgConnecting = L"int the communication...";
    dlgSubmitTask = L"Sumbit task";
    dlgTaskSetting = L"Task setting";
    dlgExternalFile = L"External file";
    dlgTaskName = L"Task name：";
    dlgRenderParameters = L"Render parameters";
    dlgReanalysis = L"Re-analysis";
    dlgOptionalCamera = L"Optional camera：";
    dlgRenderingCamera = L"Rendering camera：";
    dlgRenderSetting = L"Render setting";
    dlgRenderMode = L"Render mode：";
    dlgDirectRendering = L"Direct rendering";
    dlgUseLocalPhoton = L"Use local photon";
    dlgSpeedSetting = L"Rendering speed set：";
    dlgSpeedRapid = L"Rapid";
    dlgSpeedFast = L"fast";
    dlgPriorityFrame = L"Priority frame render：";
    dlgCheckDetails = L"Check for details";
    dlgAfterPriorityA = L"Suspend after completion";
    dlgAfterPriorityB = L"Render the rest after completion";
    aboutCaption = L"About Korvane";
    btnConfirm = L"Confirm";
    // The middle piece has no L prefix, yet the whole is one wide literal: adjacent string
    // literals are joined, and an unprefixed one takes the prefix of its neighbours. The version
    // number is part of the text and appears again in versionText, and once more in each of the
    // two Chinese counterparts, so a new version means four edits.
    aboutText = L"Korvane3ds Max Plug-in Unit 4.5.3.17\n\n"
        "Copyright (C) Halvorn Render Services. All rights reserved.\n"
        L"Korvane and Trelvix are trademarks of Halvorn.";
    lowVersionCaption = L"Version is too low";
    lowVersionText = L"3dsmax version is too low,please download the latest version and update the plug-in.";
    captionError = L"Error";
    submitErrorHeader = L"Error";
    btnCancel = L"Cancle";
    // Assigned as empty, not left out: on a table that held Chinese before, this removes the old
    // text. The same goes for dlgAnalyzing and the price detail texts set to empty below.
    captionWarning = L"";
    submitWarningHeader = L"Waring";
    dlgAnalyzing = L"";
    priceDetailsIntro = L"";
    priceDetailsNote = L"";
    priceModelLabel = L"";
    priceBaseLabel = L"";
    pricePhotonLabel = L"";
    pricePhotonFormula = L"";
    priceTotalFormula = L"";
    priceSpeedLabel = L"";
    photonFromFileHint = L"Please select the From file mode for the current GI engine,with photon file.Otherwise,it will automatically set direct rendering mode.";
    detectCaption = L"Korvane abnormal detection";
    photonAskHint = L"Have you set up local photons?,if you choose not,it will default set direct rendering mode.";
    captionHint = L"Hint";
    settingSucceeded = L"Successful setting";
    photonCorrect = L"Render setting Use local photons correctly,could not choose it";
    photonWrong = L"Use local photons error,could not choose it";
    errPriceParams = L"Error：add-price parameter setting error or communication error\r\n";
    errNoCamera = L"Error：No camare\r\n";
    countProxyAlt = L"Agent   file：%d/%d";
    giIrradianceModeError = L" Illumination Maps mode error";
    giPhotonModeError = L" Photon mapping mode error";
    giLightCacheModeError = L" Light buffer mode error";
    giSwitchOff = L" GI Switch close";
    giCausticsOn = L" Please Turn off Caustics switch";
    giCausticsOn2 = L" Please Turn off Caustics switch";
    errUnsupportedRenderer = L" Unsupported rendering engine";
    dlgSpeedLabel = L"Rendering speed：";
    // The limit of 40 is spelled out in the text, here and in fillChinese, and is not tied to any
    // constant in the table.
    warnTaskNameCut = L"Warning：Task name is too long,has intercepted the first 40 characters\r\n";
    errTaskNameSpaces = L"error：Task name can not be all space,please enter\r\n";
    errTaskNameEmpty = L"error：Task name can not be empty,please re-enter\r\n";
    errCameraMoveLeft = L"Scene default camera,Can not move left.";
    errFrameRangeRepeated = L"The frame range you entered is repated beforeWe will get rid of you";
    captionErrorLower = L"error";
    errFrameRangeInvalid = L"The frame range you entered is incorrect（Please check the skip frame）We will get rid of you";
    labelSoftware = L"Rendering software：";
    labelRenderer = L"Render：";
    labelResolution = L"Resolution：";
    labelFrames = L"Frame sequence：";
    labelCamera = L"Camera：";
    labelElements = L"Rendering element：\r\n";
    labelOutput = L"Output file name and format：";
    errInvalidRenderer = L"error：Invalid render.\r\n";
    errUnknownSequence = L"error：Unknown sequence type.\r\n";
    countMaps = L"Map      file：%d/%d";
    countIes = L"Optical domain -\r\nnet   file  ：%d/%d";
    countPhoton = L"Photon file：%d/%d";
    countProxy = L"Agent file：%d/%d";
    countOther = L"Other files：%d/%d";
    errNoOutputName = L"error：No rendering output file name is set.\r\n";
    warnSceneNotSaved = L"warning：Scene file is not saved.\r\n";
    errTaskNameMalicious = L"Tesk name entered the malicious code";
    errElaraConvert = L"Failed convert";
    errTaskNameIllegal = L"illegal character in task  name";
    errCameraNameIllegal = L"Detect the camera contains illegal characters,please modify and submit";
    errNoFrameBufferPath = L"Not set frame cache the output path,unable to submit tasks";
    labelVersion = L"version_number";
    errSeparatePasses = L"separate render passes button is not checked";
    errElaraSingleFrame = L"ER renderer only supports a single frame";
    versionText = L"version number：4.5.3.17";
    errRendererSupport = L"Currently only support Elara_Renderer,V_Ray renderer";
    sendClientError = L"Program error, please try again after launch the client or reinstall the client. ";
    errUnsavedFile = L"Unsaved file.\r\n";
    sendNotLoggedIn = L"Please try again after logging in";
    sendSucceeded = L"Success, please check the client.";
    sendHandedOver = L"The job was handed to the client. Follow it there: the client shows whether it accepted the job.";
    // Has a single place, filled with the code that WSAStartup returned; sendJobToClient formats
    // it.
    sendNetworkUnavailable = L"The network is not available (error %d).";
    warnIrradianceFromFile = L"Warning: the irradiance map reads a map file that the farm does not have; this job computes it as a single frame.\r\n";
    warnPhotonMapFromFile = L"Warning: the photon map reads a map file that the farm does not have; this job computes a new map.\r\n";
    warnLightCacheFromFile = L"Warning: the light cache reads a map file that the farm does not have; this job computes it as a single frame.\r\n";
    labelOutputType = L"Output Type：";
    // This sign and labelOutputType are set in English only. fillChinese does not touch them, so
    // they are empty on a new Chinese table.
    currencySign = L"￥";
    submitErrorIntro = L"Unable to sumbit rendering,Please check the following error：\r\n\r\n";
    submitWarningIntro = L"Exist the following warnings,to be continue rendering?\r\n\r\n";
    errPhotonFileMissing = L"eror:photo file dose not exist\r\n";
    warnIesMissing = L"warning:Optical domain net files are missing,may cause rendering exception.";
    priceModelParamsHeader = L"Model Params";
    pricePhotonParamsHeader = L"Photo Params";
    priceParamsException = L"Params exception";
    // From here on the members are narrow strings. utf8ToGbk expects the bytes of the literal to
    // be UTF-8, so the source has to be compiled with UTF-8 narrow literals; the wide texts above
    // do not depend on that conversion.
    priceFeeLabel = utf8ToGbk("Total price of parameters：");
    priceSpeedText = utf8ToGbk("Rendering speed：");
    pricePerFrame = utf8ToGbk(" ￥/Frame)");
    pricePerPicture = utf8ToGbk(" ￥/Picture)");
    priceCurrency = utf8ToGbk(" ￥");
    priceTotalOpen = utf8ToGbk("Total price：[");
    priceModelTotalOpen = utf8ToGbk("Model total price：(");
    pricePhotonParams = utf8ToGbk("Photon parameters price：");
    priceTotalText = utf8ToGbk("Total price： ");
    priceBaseText = utf8ToGbk("Base price：");
    priceParamsWrong = utf8ToGbk("Model parameters or photon parameters error");
    pricePluginVersionWrong = utf8ToGbk("Plug-in version error."); // the price line needs a text
}

// Serves both "zh-cn" and the languages the table does not know. It sets the four texts that
// fillEnglish leaves out and itself leaves out labelOutputType and currencySign, so neither method
// can stand in for a full reset of the object.
void TrelvixMessageTable::fillChinese()
{
    // Different string resources from the English pair 8 and 9. The ids select the language of the
    // action texts, because a description holds only an id and the string is looked up by it.
    submitResourceId = 1800;
    aboutResourceId = 1900;
    netWsaStartupFailed = L"windows 异步套接字启动失败。";
    // Takes the granted version first and the requested one second, like the English text;
    // swapping the two places in a translation would swap the numbers shown.
    netWsaVersionMismatch = L"windows 异步套接字版本%d与当前版本%d不同。";
    netSocketFailed = L"创建套接字错误，错误代码:%d。";
    netResolveFailed = L"域名解析失败，错误代码:%d。";
    netConnectFailed = L"连接服务器失败，错误代码:%d。";
    netSendFailed = L"发送请求失败，错误代码:%d。";
    netReplyFormatError = L"服务器返回格式错误。";
    commitFileHandleFailed = L"获取文件句柄失败。";
    commitCopyFailed = L"拷贝文件失败。";
    commitDiskFull = L"系统盘空间不足。";
    commitScenePathFailed = L"获取场景文件路径失败。";
    errCameraNamesTooLong = L"错误：渲染相机名称字符总数超出范围。";
    warnNotViewMode = L"警告：当前选择的为非视口模式。\r\n";
    dlgConnecting = L"连接通讯中...";
    dlgSubmitTask = L"提交渲染";
    dlgTaskSetting = L"任务设置";
    dlgExternalFile = L"外部文件";
    dlgTaskName = L"任务名称：";
    dlgRenderParameters = L"渲染参数";
    dlgReanalysis = L"重新解析";
    dlgOptionalCamera = L"可选摄像机：";
    dlgRenderingCamera = L"渲染摄像机：";
    dlgRenderSetting = L"渲染设置";
    dlgRenderMode = L"渲染模式：";
    dlgDirectRendering = L"硬渲";
    dlgUseLocalPhoton = L"使用本地光子";
    dlgSpeedSetting = L"渲染速度设置：";
    dlgSpeedRapid = L"极速";
    dlgSpeedFast = L"加速";
    // No English counterpart is assigned, so a caller that shows this option must cope with an
    // empty text.
    dlgSpeedEconomy = L"经济";
    dlgPriorityFrame = L"优先帧渲染：";
    dlgCheckDetails = L"查看详情";
    dlgAfterPriorityA = L"完成后自动继续";
    dlgAfterPriorityB = L"完成后暂停";
    aboutCaption = L"关于Korvane";
    btnConfirm = L"确定";
    aboutText = L"Korvane3ds Max插件 4.5.3.17\n\n"
        "版权所有 (C) Halvorn 渲染服务。保留所有权利。\n"
        L"Korvane 与 Trelvix 是 Halvorn 的商标。";
    lowVersionCaption = L"版本过低";
    lowVersionText = L"max版本过低，请下载最新版max并更新插件";
    captionError = L"错误";
    submitErrorHeader = L"无法提交渲染,请检查以下错误：";
    btnCancel = L"取消";
    captionWarning = L"警告";
    submitWarningHeader = L"存在以下警告,是否继续提交渲染？";
    dlgAnalyzing = L"解析中...";
    priceDetailsIntro = L"各参数价格如下（元/帧 或者 元/张）：";
    priceDetailsNote = L"注：模型价格 = 单帧价格*总帧数*渲染相机数";
    priceModelLabel = L"模型价格：   ";
    priceBaseLabel = L"基价：";
    pricePhotonLabel = L"光子价格：";
    pricePhotonFormula = L"         光子价格 = 光子参数价格总和*光子帧数*渲染相机数";
    priceTotalFormula = L"         总 价 格   = (模型价格+光子价格)*渲染速度";
    priceSpeedLabel = L"渲染速度";
    priceParamsTotalLabel = L"参数总价格：";
    photonFromFileHint = L"请打开所有From file模式,并有光子文件.否则Korvane将自动设置硬渲模式";
    detectCaption = L"Korvane检测异常";
    photonAskHint = L"是否已设置,否我们将默认设置硬渲模式。";
    captionHint = L"提示";
    settingSucceeded = L"设置成功";
    photonCorrect = L"渲染设置 使用本地光子正确,无法选择它项。";
    photonWrong = L"使用本地光子设置错误,无法选择它项";
    errPriceParams = L"错误：加价参数设置/插件版本/通信通讯错误。\r\n";
    errNoCamera = L"错误：未选择相机\r\n";
    countProxyAlt = L"代理    文件：%d/%d";
    giIrradianceModeError = L" 发光贴图模式有误";
    giPhotonModeError = L" 光子贴图模式有误";
    giLightCacheModeError = L" 灯光缓存模式有误";
    giSwitchOff = L" GI开关未开";
    giCausticsOn = L" 请关闭Caustics开关";
    giCausticsOn2 = L" 请关闭Caustics开关";
    errUnsupportedRenderer = L" 不支持的渲染器";
    dlgSpeedLabel = L"渲 染 速 度：";
    warnTaskNameCut = L"警告：任务名过长,已截取前40个字符\r\n";
    errTaskNameSpaces = L"错误：任务名称不能全为空格,请输入\r\n";
    errTaskNameEmpty = L"错误：任务名称不能为空,请重新输入\r\n";
    errCameraMoveLeft = L"为场景默认相机,无法进行左移操作.";
    errFrameRangeRepeated = L"您输入的帧范围与之前重复。";
    captionErrorLower = L"错误";
    errFrameRangeInvalid = L"您输入的帧范围有误（请检查设置）";
    labelOriginalSize = L"原图尺寸：";
    labelSoftware = L"渲染软件：";
    labelRenderer = L"渲染器：";
    labelResolution = L"分辨率：";
    labelFrames = L"帧序列：";
    labelCamera = L"摄像机：";
    labelElements = L"渲染元素：\r\n";
    labelOutput = L"输出文件名及格式：";
    errInvalidRenderer = L"错误：无效的渲染器.\r\n";
    errUnknownSequence = L"错误：未知的序列类型.\r\n";
    countMaps = L"贴图文件：%d/%d";
    countIes = L"光域网文件：%d/%d";
    countPhoton = L"光子文件：%d/%d";
    countProxy = L"代理    文件：%d/%d";
    countOther = L"其它文件：%d/%d";
    errNoOutputName = L"错误：未设置渲染输出文件名.\r\n";
    warnSceneNotSaved = L"警告：场景文件未保存.\r\n";
    errTaskNameMalicious = L"任务名输入了恶意代码";
    errElaraConvert = L"ER 渲染器转换失败";
    errTaskNameIllegal = L"检测到任务名称有非法字符,修改后提交";
    errCameraNameIllegal = L"检测到相机名中包含非法字符，请修改后提交";
    errNoFrameBufferPath = L"未设置帧缓存输出路径，无法提交任务";
    labelVersion = L"版本号：";
    errSeparatePasses = L"未勾选保存单独的渲染通道按钮";
    errElaraSingleFrame = L"ER渲染器仅支持单帧";
    versionText = L"版本号：4.5.3.17";
    errRendererSupport = L"当前仅支持Elara_Renderer,V_Ray渲染器";
    sendClientError = L"错误：请启动或重新安装客户端。";
    errUnsavedFile = L"场景文件未保存.\r\n";
    sendNotLoggedIn = L"请登录客户端后再试";
    sendSucceeded = L"提交成功,请至客户端查看";
    sendHandedOver = L"任务已交给客户端，是否受理请至客户端查看";
    sendNetworkUnavailable = L"网络不可用（错误代码:%d）。";
    warnIrradianceFromFile = L"警告：发光贴图从文件读取，渲染农场没有该文件；本任务改为单帧计算。\r\n";
    warnPhotonMapFromFile = L"警告：光子贴图从文件读取，渲染农场没有该文件；本任务改为新建贴图。\r\n";
    warnLightCacheFromFile = L"警告：灯光缓存从文件读取，渲染农场没有该文件；本任务改为单帧计算。\r\n";
    submitErrorIntro = L"无法提交渲染,请检查以下错误：\r\n\r\n";
    submitWarningIntro = L"存在以下警告,是否继续渲染？\r\n\r\n";
    errPhotonFileMissing = L"错误：光子文件缺失,请设置或更换其它模式\r\n";
    warnIesMissing = L"警告：光域网文件缺失,可导致渲染异常。";
    priceModelParamsHeader = L"模型各项参数价格如下：";
    pricePhotonParamsHeader = L"光子各项参数价格如下：";
    priceParamsException = L"参数异常导致总价异常";
    // Unlike the wide texts, these end up as multi-byte strings: a Chinese character takes two
    // bytes in code page 936, so size() counts bytes and not characters, and cutting at an
    // arbitrary index can split a character.
    priceFeeLabel = utf8ToGbk("费用(渲染币)：");
    priceSpeedText = utf8ToGbk("渲 染 速 度：");
    pricePerFrame = utf8ToGbk(" 元/帧)");
    pricePerPicture = utf8ToGbk(" 元/张)");
    priceCurrency = utf8ToGbk(" 元");
    priceTotalOpen = utf8ToGbk("总价格为：");
    priceModelTotalOpen = utf8ToGbk("模型总价：(");
    pricePhotonParams = utf8ToGbk("光子参数价格：");
    priceTotalText = utf8ToGbk("总价格为： ");
    priceBaseText = utf8ToGbk("基价：");
    priceParamsWrong = utf8ToGbk("模型参数或光子参数有误。");
    priceFramePriceLabel = utf8ToGbk("综合运算单帧价格为:");
    pricePluginVersionWrong = utf8ToGbk("插件版本错误。");
}
