// The price line of the submit dialog: one worker thread per dialog asks the price server; its texts
// come back to the dialog's thread as posted messages. Only the latest query's answer is shown.
//
//   refreshPrice: generation g, control 43 "querying", next query = g (replacing a waiting one)
//   worker: idle --next query--> asking (10 s at most) --answer--> pending[g], PostMessageW(dialog, g)
//           post refused (dialog gone) --> pending[g] freed by the worker
//   dialog thread: message g --> pending[g] taken; shown only when g is the latest query
//   dialog destroyed --> waiting query and pending texts dropped
//   plug-in destroyed --> stop: the query in hand is abandoned, the worker joined

#include "RendererSettings.h"
#include "TextConvert.h"
#include "Trelvix.h"
#include "TrelvixGlobals.h"
#include "TrelvixNet.h"
#include "TrelvixResources.h"

#include <json/reader.h>

#include <algorithm>
#include <memory>

namespace {

double number(const Json::Value &object, const char *key, double missing)
{
    const Json::Value &v = object[key];
    return v.isNumeric() ? v.asDouble() : missing;
}

} // namespace

int Trelvix::cameraCount()
{
    const Json::Value &cameras = jobDocument()["cameras"];
    const int n = cameras.isArray() ? static_cast<int>(cameras.size()) : 0;
    return std::max(n, 1);
}

void Trelvix::refreshPrice()
{
    SceneInfo fresh;
    PriceRequest copy = priceRequest;
    Json::Value params;
    fresh.buildPriceParams(params, renderModeChoice, copy);
    priceParams = params;
    priceRequest.priceParams = params;
    priceRequest.renderModeChoice = renderModeChoice;
    priceRequest.speed = speed;

    auto query = std::make_unique<PriceQuery>();
    query->request = priceRequest;
    query->cameras = cameraCount();
    {
        std::lock_guard<std::mutex> lock(m_priceMutex);
        query->generation = ++m_priceGeneration;
        m_nextQuery = std::move(query); // a query nobody took yet is no longer wanted
        if (!m_priceWorker.joinable()) {
            m_priceStop = false;
            m_priceWorker = std::thread(&Trelvix::priceWorkerLoop, this);
        }
    }
    m_priceWake.notify_all();
    if (dialogWindow)
        SetDlgItemTextW(dialogWindow, kPriceStatic, m_messageTable.dlgConnecting.c_str());
}

void Trelvix::priceWorkerLoop()
{
    TrelvixMessageTable texts;
    for (;;) {
        std::unique_ptr<PriceQuery> query;
        {
            std::unique_lock<std::mutex> lock(m_priceMutex);
            m_priceWake.wait(lock, [this] { return m_priceStop || m_nextQuery; });
            if (m_priceStop)
                return;
            query = std::move(m_nextQuery);
        }
        texts.loadLanguage();
        const std::wstring text = updatePriceDisplay(texts, query->request, query->cameras, &m_priceStop);
        if (m_priceStop)
            return;
        {
            std::lock_guard<std::mutex> lock(m_priceMutex);
            m_pendingPrices[query->generation] = text;
        }
        if (!PostMessageW(query->request.dialog, kPriceTextMessage, static_cast<WPARAM>(query->generation), 0)) {
            std::lock_guard<std::mutex> lock(m_priceMutex);
            m_pendingPrices.erase(query->generation);
        }
    }
}

void Trelvix::stopPriceWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_priceMutex);
        m_priceStop = true;
        m_nextQuery.reset();
    }
    m_priceWake.notify_all();
    if (m_priceWorker.joinable())
        m_priceWorker.join();
}

void Trelvix::takePostedPrice(unsigned long long generation)
{
    std::wstring text;
    {
        std::lock_guard<std::mutex> lock(m_priceMutex);
        const auto it = m_pendingPrices.find(generation);
        if (it == m_pendingPrices.end())
            return;
        text = it->second;
        m_pendingPrices.erase(it);
    }
    showPrice(generation, text);
}

void Trelvix::showPrice(unsigned long long generation, const std::wstring &text)
{
    {
        std::lock_guard<std::mutex> lock(m_priceMutex);
        // An older query finished late: a newer one was asked for, and its price is the one wanted.
        if (generation != m_priceGeneration || generation <= m_shownGeneration)
            return;
    }
    m_shownGeneration = generation;
    SetDlgItemTextW(dialogWindow, kPriceStatic, text.c_str());
}

std::size_t Trelvix::pendingPriceTexts()
{
    std::lock_guard<std::mutex> lock(m_priceMutex);
    return m_pendingPrices.size();
}

std::wstring Trelvix::updatePriceDisplay(const TrelvixMessageTable &texts, const PriceRequest &request, int cameraCount,
                                         const std::atomic<bool> *abort)
{
    Json::Value params = request.priceParams; // the query adds its own keys to a copy
    TrelvixNet net;
    net.abort = abort;
    const std::string answer = net.requestPrice(params, request.speed, request.render.frames.sequenceType == 1 ? 1 : 0);
    if (!net.errorText.empty())
        return net.errorText;
    std::string log = "GetPrice String\r\n" + answer + "\r\n" + utf8ToGbk("开始转换JSON\r\n");
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string why;
    if (answer.empty() || !reader->parse(answer.data(), answer.data() + answer.size(), &value, &why) || !value.isObject()) {
        appendPriceLog(log + utf8ToGbk("转换失败\r\n"));
        return texts.netReplyFormatError;
    }
    appendPriceLog(log + utf8ToGbk("转换成功\r\n"));
    const std::string status = value["status"].isString() ? value["status"].asString() : std::string();
    std::string line;
    if (status == "00") {
        const double frames = request.render.frames.count;
        const double total = frames * number(value, "total_value", 0) * cameraCount;
        const double original = frames * number(value, "original_value", 0) * cameraCount;
        line = texts.priceFeeLabel + formatPrice(total);
        // Without a discount the price is not discounted.
        if (number(value, "discount", 1.0) < 1.0)
            line += utf8ToGbk("  (原价:") + formatPrice(original) + ")";
    } else if (status == "10") {
        line = texts.pricePluginVersionWrong;
    } else {
        line = texts.priceParamsWrong;
    }
    return codePageToWide(line, 936);
}
