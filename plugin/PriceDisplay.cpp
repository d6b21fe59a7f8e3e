// The price line of the submit dialog: background queries, one thread each, whose texts come back
// to the dialog's thread as posted messages; only an answer newer than the one shown is shown.
//
//   refreshPrice: generation g, thread --answer--> pending[g], PostMessageW(dialog, g)
//       post refused (dialog gone) --> pending[g] freed by the thread
//   dialog thread: message g --> pending[g] taken; shown if g is newer than what control 43 shows
//   dialog destroyed --> pending texts freed; later posts are refused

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

unsigned long long Trelvix::nextPriceGeneration()
{
    std::lock_guard<std::mutex> lock(m_priceMutex);
    return ++m_priceGeneration;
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

    joinPriceQueries(false);
    const PriceRequest query = priceRequest;
    const int cameras = cameraCount();
    const unsigned long long generation = nextPriceGeneration();
    auto done = std::make_shared<std::atomic<bool>>(false);
    PriceQuery q;
    q.done = done;
    q.thread = std::thread([this, query, cameras, generation, done] {
        TrelvixMessageTable texts;
        const std::wstring text = updatePriceDisplay(texts, query, cameras);
        {
            std::lock_guard<std::mutex> lock(m_priceMutex);
            m_pendingPrices[generation] = text;
        }
        if (!PostMessageW(query.dialog, kPriceTextMessage, static_cast<WPARAM>(generation), 0)) {
            std::lock_guard<std::mutex> lock(m_priceMutex);
            m_pendingPrices.erase(generation);
        }
        *done = true;
    });
    m_priceQueries.push_back(std::move(q));
}

void Trelvix::joinPriceQueries(bool all)
{
    for (auto it = m_priceQueries.begin(); it != m_priceQueries.end();) {
        if (all || *it->done) {
            if (it->thread.joinable())
                it->thread.join();
            it = m_priceQueries.erase(it);
        } else {
            ++it;
        }
    }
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
    if (generation <= m_shownGeneration)
        return; // an older query finished late: the newer price stands
    m_shownGeneration = generation;
    SetDlgItemTextW(dialogWindow, kPriceStatic, text.c_str());
}

std::size_t Trelvix::pendingPriceTexts()
{
    std::lock_guard<std::mutex> lock(m_priceMutex);
    return m_pendingPrices.size();
}

std::wstring Trelvix::updatePriceDisplay(const TrelvixMessageTable &texts, const PriceRequest &request, int cameraCount)
{
    Json::Value params = request.priceParams; // the query adds its own keys to a copy
    TrelvixNet net;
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
