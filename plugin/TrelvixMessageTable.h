#pragma once
// Every text the plug-in shows or writes, in English or Chinese, chosen by the client's language.

#include <string>

class TrelvixMessageTable
{
public:
    // All texts empty, then loadLanguage.
    TrelvixMessageTable();

    // Reads the client's Language value: exactly "en-us" gives English, anything else Chinese.
    // A refill overwrites what the chosen language sets and leaves the rest.
    void loadLanguage();
    void fillEnglish();
    void fillChinese();

    int submitResourceId = 0;
    int aboutResourceId = 0;
    std::wstring languageCode;
    std::wstring productName;

    std::wstring netWsaStartupFailed; // price query: Winsock start-up failed
    std::wstring netWsaVersionMismatch; // price query: Winsock version differs (first %d the version granted, second the version asked for)
    std::wstring netSocketFailed; // price query: socket creation failed (%d error number)
    std::wstring netResolveFailed; // price query: host name lookup failed (%d error number)
    std::wstring netConnectFailed; // price query: connection to the price server failed (%d error number)
    std::wstring netSendFailed; // price query: sending the request failed (%d error number)
    std::wstring netReplyFormatError; // price query: the reply holds no JSON part
    std::wstring commitFileHandleFailed; // scene commit: a file handle could not be obtained
    std::wstring commitCopyFailed; // scene commit: copying a file failed
    std::wstring commitDiskFull; // scene commit: not enough free space on the system disk
    std::wstring commitScenePathFailed; // scene commit: the scene file path could not be read
    std::wstring errCameraNamesTooLong; // submit check: the rendering cameras' names are too long in total (Chinese only)
    std::wstring warnNotViewMode; // submit warning: the area to render is not the view mode
    std::wstring dlgConnecting; // status text while the price is being asked
    std::wstring dlgSubmitTask; // dialog: submit button
    std::wstring dlgTaskSetting; // dialog: group box of the task settings
    std::wstring dlgExternalFile; // dialog: group box of the external files
    std::wstring dlgTaskName; // dialog: label of the task-name field
    std::wstring dlgRenderParameters; // dialog: group box of the render parameters
    std::wstring dlgReanalysis; // dialog: re-analysis button
    std::wstring dlgOptionalCamera; // dialog: label of the list of selectable cameras
    std::wstring dlgRenderingCamera; // dialog: label of the list of cameras to render
    std::wstring dlgRenderSetting; // dialog: group box of the render setting
    std::wstring dlgRenderMode; // dialog: label of the render mode
    std::wstring dlgDirectRendering; // dialog: render mode option, direct rendering
    std::wstring dlgUseLocalPhoton; // dialog: render mode option, use the local photon files
    std::wstring dlgSpeedSetting; // dialog: label of the rendering speed
    std::wstring dlgSpeedRapid; // dialog: speed option, the fastest
    std::wstring dlgSpeedFast; // dialog: speed option, fast
    std::wstring dlgSpeedEconomy; // dialog: speed option, economy
    std::wstring dlgPriorityFrame; // dialog: label of the priority-frame option
    std::wstring dlgCheckDetails; // button that opens the price details
    std::wstring dlgAfterPriorityA; // dialog: first option after the priority frames
    std::wstring dlgAfterPriorityB; // dialog: second option after the priority frames
    std::wstring aboutCaption; // caption of the about box
    std::wstring btnConfirm; // dialog: confirm button
    std::wstring aboutText; // text of the about box
    std::wstring lowVersionCaption; // caption of the too-old-3ds-Max message
    std::wstring lowVersionText; // text of the too-old-3ds-Max message
    std::wstring captionError; // caption of the submit error box
    std::wstring submitErrorHeader; // first line of the submit error box
    std::wstring btnCancel; // cancel button
    std::wstring captionWarning; // caption of the submit warning box
    std::wstring submitWarningHeader; // first line of the submit warning box
    std::wstring dlgAnalyzing; // status text while the scene is analysed
    std::wstring priceDetailsIntro; // price details: first line
    std::wstring priceDetailsNote; // price details: note on the model price formula
    std::wstring priceModelLabel; // label of the model price
    std::wstring priceBaseLabel; // label of the base price
    std::wstring pricePhotonLabel; // label of the photon price
    std::wstring pricePhotonFormula; // line with the photon price formula
    std::wstring priceTotalFormula; // line with the total price formula
    std::wstring priceSpeedLabel; // label of the rendering speed in the price details
    std::wstring priceParamsTotalLabel; // label of the total price of the parameters (Chinese only)
    std::wstring photonFromFileHint; // photon hint: choose the From-file mode with photon files, else direct rendering is set
    std::wstring detectCaption; // caption of the scene-check boxes
    std::wstring photonAskHint; // photon question: are local photons set up
    std::wstring captionHint; // caption of hint boxes (also the hand-off result boxes)
    std::wstring settingSucceeded; // notice: setting succeeded
    std::wstring photonCorrect; // notice: the local-photon setting is correct, no other mode can be chosen
    std::wstring photonWrong; // notice: the local-photon setting is wrong, no other mode can be chosen
    std::wstring errPriceParams; // submit check: price parameters, plug-in version or communication wrong
    std::wstring errNoCamera; // submit check: no camera chosen
    std::wstring countProxyAlt; // proxy file count label (found/used)
    std::wstring giIrradianceModeError; // GI check: irradiance map mode wrong
    std::wstring giPhotonModeError; // GI check: photon map mode wrong
    std::wstring giLightCacheModeError; // GI check: light cache mode wrong
    std::wstring giSwitchOff; // GI check: GI switched off
    std::wstring giCausticsOn; // GI check: caustics must be switched off
    std::wstring giCausticsOn2; // GI check: caustics must be switched off (second use)
    std::wstring errUnsupportedRenderer; // check: renderer not supported
    std::wstring dlgSpeedLabel; // label of the rendering speed in the price line
    std::wstring warnTaskNameCut; // task name longer than 40 characters was cut
    std::wstring errTaskNameSpaces; // task name consists of spaces only
    std::wstring errTaskNameEmpty; // task name empty
    std::wstring errCameraMoveLeft; // the scene's default camera cannot be moved left
    std::wstring errFrameRangeRepeated; // frame range repeats an earlier one
    std::wstring captionErrorLower; // caption "error" of the frame-range boxes
    std::wstring errFrameRangeInvalid; // frame range wrong
    std::wstring labelOriginalSize; // label of the source image size (Chinese only)
    std::wstring labelSoftware; // scene summary: rendering software
    std::wstring labelRenderer; // scene summary: renderer
    std::wstring labelResolution; // scene summary: resolution
    std::wstring labelFrames; // scene summary: frame sequence
    std::wstring labelCamera; // scene summary: camera
    std::wstring labelElements; // scene summary: render elements
    std::wstring labelOutput; // scene summary: output file name and format
    std::wstring errInvalidRenderer; // check: invalid renderer
    std::wstring errUnknownSequence; // check: unknown frame sequence type
    std::wstring countMaps; // map file count label (found/used)
    std::wstring countIes; // photometric (IES) file count label (found/used)
    std::wstring countPhoton; // photon file count label (found/used)
    std::wstring countProxy; // proxy file count label (found/used)
    std::wstring countOther; // other file count label (found/used)
    std::wstring errNoOutputName; // check: no render output file name set
    std::wstring warnSceneNotSaved; // check: scene file not saved
    std::wstring errTaskNameMalicious; // task name holds forbidden code
    std::wstring errElaraConvert; // Elara export failed
    std::wstring errTaskNameIllegal; // task name holds a forbidden character
    std::wstring errCameraNameIllegal; // a camera name holds a forbidden character
    std::wstring errNoFrameBufferPath; // frame buffer output path not set
    std::wstring labelVersion; // label "version number"
    std::wstring errSeparatePasses; // the separate render channels switch is off
    std::wstring errElaraSingleFrame; // the Elara renderer renders a single frame only
    std::wstring versionText; // version line shown in the dialog
    std::wstring errRendererSupport; // only the Elara and V-Ray renderers are supported
    std::wstring sendClientError; // hand-off: the client could not be started or reached
    std::wstring errUnsavedFile; // scene not saved
    std::wstring sendNotLoggedIn; // hand-off: the client is not logged in
    std::wstring sendSucceeded; // hand-off: job handed over
    std::wstring sendHandedOver; // hand-off: the job went to the client, which tells whether it took it
    std::wstring sendNetworkUnavailable; // hand-off: Winsock did not start (%d: its error)
    std::wstring warnIrradianceFromFile; // submit: the irradiance map read a file, now single frame
    std::wstring warnPhotonMapFromFile; // submit: the photon map read a file, now a new map
    std::wstring warnLightCacheFromFile; // submit: the light cache read a file, now single frame
    std::wstring labelOutputType; // scene summary: output type (English only)
    std::wstring currencySign; // currency sign (English only)
    std::wstring submitErrorIntro; // first lines of the submit error box
    std::wstring submitWarningIntro; // first lines of the submit warning box
    std::wstring errPhotonFileMissing; // photon file missing
    std::wstring warnIesMissing; // photometric (IES) files missing
    std::wstring priceModelParamsHeader; // price details: heading of the model parameter prices
    std::wstring pricePhotonParamsHeader; // price details: heading of the photon parameter prices
    std::wstring priceParamsException; // price details: the total is wrong because a parameter is wrong

    // Narrow texts: bytes in code page 936, joined into the price line.
    std::string priceFeeLabel; // price line: label before the price
    std::string priceSpeedText; // price line: rendering speed label
    std::string pricePerFrame; // price line: per-frame unit
    std::string pricePerPicture; // price line: per-picture unit
    std::string priceCurrency; // price line: currency unit
    std::string priceTotalOpen; // price line: total price label
    std::string priceModelTotalOpen; // price line: model total label
    std::string pricePhotonParams; // price line: photon parameters price label
    std::string priceTotalText; // price line: total price label, second form
    std::string priceBaseText; // price line: base price label
    std::string priceParamsWrong; // price line: model or photon parameters wrong
    std::string priceFramePriceLabel; // price line: combined single-frame price label (Chinese only)
    std::string pricePluginVersionWrong; // price line: plug-in version wrong (Chinese only)
};

