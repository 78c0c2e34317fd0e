/*
 * Runs the shop's two exchanges: loading the product list with its prices, and having a paid
 * receipt checked by the game server. For the list, WaitUntilSyncIAPItemDataFinish stores a
 * callback and asks the store through CIapControl, whose hooks bring back prices and the result.
 * For a purchase, PayforOneTypeProduct shows the waiting page, IapCheck keeps the receipt and
 * sends it, and OnIapCheck either finishes it or offers a retry. The receipt stays in the members
 * until it is finished, because each retry sends it again.
 */
#include "IAPProductData.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "CIapControl.h"
#include "CSReplySlot.h"
#include "Debug.h"
#include "DeploySettings.h"
#include "GameHelper.h"
#include "GameSocketService.h"
#include "NPMemberSlot2.h"
#include "PlayerData.h"
#include "SocialPages.h"

namespace Lumora {

namespace {

constexpr wchar_t FULLWIDTH_YEN = 0xFFE5;
constexpr wchar_t YEN = 0x00A5;
constexpr wchar_t REPLACEMENT = 0xFFFD;

constexpr int TEXT_STORE_ERROR_TITLE_FIRST = 79; // code 0
constexpr int TEXT_STORE_ERROR_TITLE_OTHER = 80;
constexpr int TEXT_STORE_ERROR_FIRST = 81; // + code
constexpr int STORE_ERROR_CODES = 8;
constexpr int TEXT_CONFIRM = 142;
constexpr int TEXT_CANCEL = 144;
constexpr int TEXT_CHECK_TITLE = 202;
constexpr int TEXT_CHECK_RETRY = 208;
constexpr int TEXT_CHECK_REFUSED = 211;
constexpr int TEXT_CHECK_INVALID = 212;
constexpr int MESSAGE_BOX_CONFIRM = SocialPages::BOX_CONFIRM;

// UTF-8 to wide characters; a damaged sequence becomes U+FFFD.
std::wstring Widen(const std::string& text)
{
    std::wstring out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The number of continuation bytes follows from the lead byte's top bits; -1 marks a byte
        // that can't start a character.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // The negative case is tested first, because -1 turned into size_t would wrap. The second
        // test catches a sequence cut off by the end of the text.
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three
        // further bytes. The bytes EF BF A5 give 0xF, then 0x3FF, then 0xFFE5, the fullwidth yen
        // sign.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(REPLACEMENT);
            // Only the lead byte is skipped, so readable characters after it survive: E2 41 42
            // becomes U+FFFD, A, B.
            ++i;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        i += size_t(extra) + 1;
    }
    return out;
}

// Copies at most N - 1 bytes and closes the field with a zero; longer text is cut.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text)
{
    const size_t length = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

void ShowWaiting(bool shown)
{
    SocialPages::Get().SetPageVisible(IAPProductData::WAITING_PANEL, shown);
}

} // namespace

// Open requests are withdrawn because their reply slots hold this object. The control is detached
// only if it still points here, so another store registered since then keeps its link;
// PeekInstance avoids creating a control just to detach from it.
IAPProductData::~IAPProductData()
{
    if (GameSocketService* service = GameSocketService::GetInstance())
        service->RemoveRequest(this);
    if (CIapControl* control = CIapControl::PeekInstance())
        if (control->GetProductData() == this)
            control->SetProductData(nullptr);
}

void IAPProductData::ClearProducts()
{
    m_Products.clear();
    m_bSynced = false;
    m_bRequesting = false;
}

void IAPProductData::AddProduct(const CSProto::IapProductInfo& record)
{
    IAPProductInfo product;
    const size_t length =
        std::min(strnlen(record.szProductID, sizeof(record.szProductID)), product.productId.size() - 1);
    std::memcpy(product.productId.data(), record.szProductID, length);
    product.value = record.dwValue;
    m_Products.push_back(product);
}

// There is one callback slot, so a later waiter replaces an earlier one. When the list is already
// synced the callback runs before this method returns.
void IAPProductData::WaitUntilSyncIAPItemDataFinish(SyncCallback callback, void* context)
{
    m_pCallback = callback;
    m_pContext = context;
    if (m_bSynced)
        CallBack();
    else
        RequestIAPItemList();
}

void IAPProductData::RequestIAPItemList()
{
    CIapControl* store = CIapControl::getInstance();
    // The first request sets up the store context and registers this object before asking, since
    // the answers arrive through the control's hooks. Later calls while a request is open return
    // at once; its answer will reach the newest callback.
    if (!m_bStoreInitialised) {
        IIapControl::initIapContext();
        store->SetProductData(this);
        m_bStoreInitialised = true;
    } else if (m_bRequesting) {
        return;
    }
    // Set before the call, so that an answer delivered inside it would still leave the flag
    // cleared.
    m_bRequesting = true;
    store->RequesetProductList(true);
}

void IAPProductData::CallBack()
{
    if (m_pCallback != nullptr)
        m_pCallback(m_pContext);
}

void IAPProductData::RequestProductListSuccess()
{
    m_bRequesting = false;
    m_bSynced = true;
    CallBack();
}

// The waiter is called on failure too and has to check the outcome itself. m_bSynced is not set
// here, so the next wait asks the store again.
void IAPProductData::RequestProductListFailure()
{
    m_bRequesting = false;
    CallBack();
}

void IAPProductData::SetProductPrice(const std::string& productId, const std::string& price)
{
    Debug::Trace("%s price: %s", productId.c_str(), price.c_str());
    std::wstring wide = Widen(price);
    // Only a leading sign is exchanged; the rest of the price stays as the store wrote it.
    if (!wide.empty() && wide[0] == FULLWIDTH_YEN)
        wide[0] = YEN;
    for (IAPProductInfo& product : m_Products) {
        if (productId != product.productId.data())
            continue;
        // Cleared first so that a shorter price leaves no tail of the old one, and the copy stops
        // one short to keep the closing zero. The loop goes on after a match, so entries sharing
        // the id get the same price.
        product.price.fill(L'\0');
        std::copy_n(wide.begin(), std::min(wide.size(), product.price.size() - 1), product.price.begin());
    }
}

void IAPProductData::PayforSuccess(int)
{
    ShowWaiting(false);
}

void IAPProductData::PayforFailed()
{
    ShowWaiting(false);
}

void IAPProductData::MessageBoxShow(int code)
{
    if (code < 0 || code >= STORE_ERROR_CODES)
        return;
    ShowWaiting(false);
    if (!SocialPages::Get().IsPageOpen(SHOP_PANEL))
        return;
    // Code 0 has its own title; the texts follow the code, so code 3 shows title 80 and text 84.
    ShowOneButtonBox(code == 0 ? TEXT_STORE_ERROR_TITLE_FIRST : TEXT_STORE_ERROR_TITLE_OTHER,
                     TEXT_STORE_ERROR_FIRST + code);
}

void IAPProductData::IapCheck(const std::string& receipt, const std::string& transactionId)
{
    // Receipts and transaction ids are credentials of a purchase: traced by
    // length only.
    Debug::Trace("IapCheck: receipt of %zu bytes, transaction id of %zu bytes", receipt.size(), transactionId.size());
    m_strReceipt = receipt;
    m_strTransactionId = transactionId;
    // A new receipt starts with a fresh count of failures, while a retry goes straight to
    // IapCheckReq and keeps counting.
    m_iRetryCount = 0;
    IapCheckReq();
}

// Sends the stored receipt, for the first check and for each retry alike. Without a socket service
// nothing is sent and the receipt is kept.
void IAPProductData::IapCheckReq()
{
    GameSocketService* service = GameSocketService::GetInstance();
    if (service == nullptr)
        return;
    auto request = std::make_unique<CSProto::IapRechargeReq>();
    // The struct goes out as raw bytes, so the parts that the texts don't fill must be zero.
    std::memset(request.get(), 0, sizeof(*request));
    CopyText(request->szID, m_strTransactionId);
    CopyText(request->szReceipt, m_strReceipt);
    CopyText(request->szText1, DeploySettings::GetString(CHECK_TEXT_SETTING));
    CopyText(request->szText2, DeploySettings::GetString(PAYMENT_PLATFORM_SETTING));
    CopyText(request->szText3, "1");
    service->SendCrsMsg(
        IAP_RECHARGE_CMD, reinterpret_cast<unsigned char*>(request.get()), int(sizeof(*request)),
        CSProto::MakeReplySlot(this, &IAPProductData::OnIapCheck),
        std::make_unique<NPMemberSlot2<IAPProductData, int, unsigned int>>(this, &IAPProductData::OnIapCheckFailed));
}

void IAPProductData::FinishReceipt()
{
    m_iRetryCount = 0;
    m_strReceipt.clear();
    m_strTransactionId.clear();
}

void IAPProductData::OnIapCheck(const CSProto::IapRechargeRes& reply, unsigned int)
{
    // The id is read with a bound, as the field may lack a closing zero. The store's transaction
    // is finished under the id the server names, not under the stored one.
    const std::string replyId(reply.szID, strnlen(reply.szID, sizeof(reply.szID)));
    switch (reply.iResult) {
    case 0:
        CIapControl::getInstance()->processShipmentSuccess(replyId);
        if (PlayerData::self != nullptr)
            PlayerData::self->SetBalance(int(reply.dwValue));
        FinishReceipt();
        ShowWaiting(false);
        break;
    // The transaction is finished as in case 0, but the balance is left alone because this
    // purchase was delivered before.
    case RESULT_SHIPPED_ALREADY:
        CIapControl::getInstance()->processShipmentSuccess(replyId);
        FinishReceipt();
        ShowWaiting(false);
        break;
    // The shop is opened first because the box belongs to it. The receipt is not cleared here.
    case RESULT_REFUSED:
    case RESULT_INVALID:
        ShowWaiting(false);
        SocialPages::Get().OpenPage(SHOP_PANEL);
        ShowOneButtonBox(TEXT_CHECK_TITLE, reply.iResult == RESULT_REFUSED ? TEXT_CHECK_REFUSED : TEXT_CHECK_INVALID);
        break;
    default: RetryIapCheck(); break;
    }
}

void IAPProductData::OnIapCheckFailed(int code, unsigned int)
{
    Debug::Trace("IapCheckFailure %d", code);
    RetryIapCheck();
}

// Common end of a failed request and an unexpected result. The count rises with each failure of
// the same receipt: up to RETRY_BOXES the player gets the confirm and cancel box, beyond that the
// purchase failed box, provided the shop is really open. Both boxes lead to OnRetryAnswer.
void IAPProductData::RetryIapCheck()
{
    ShowWaiting(false);
    ++m_iRetryCount;
    SocialPages& pages = SocialPages::Get();
    pages.OpenPage(SHOP_PANEL);
    // The box may outlive this store (a logout destroys nothing, a test
    // may): its answer goes to the store of that moment.
    auto answer = [](void*, int code, void*) {
        if (IAPProductData::self != nullptr)
            IAPProductData::self->OnRetryAnswer(code);
    };
    if (m_iRetryCount <= RETRY_BOXES || !pages.IsPageOpen(SHOP_PANEL)) {
        pages.ShowGameBox(SHOP_PANEL, false, GetTranslation(TEXT_CHECK_TITLE), GetTranslation(TEXT_CHECK_RETRY),
                          nullptr, answer, SocialPages::BOX_TWO_BUTTONS, GetTranslation(TEXT_CONFIRM),
                          GetTranslation(TEXT_CANCEL));
    } else {
        pages.ShowPurchaseFailedBox(SHOP_PANEL, answer);
    }
}

void IAPProductData::OnRetryAnswer(int code)
{
    // Any other answer keeps the receipt for the store's next report.
    if (code != MESSAGE_BOX_CONFIRM || m_strReceipt.empty())
        return;
    // RetryIapCheck hid the waiting page before showing its box, so it is shown again for the new
    // request.
    ShowWaiting(true);
    IapCheckReq();
}

void IAPProductData::ShowOneButtonBox(int titleId, int textId)
{
    SocialPages::Get().ShowGameBox(SHOP_PANEL, false, GetTranslation(titleId), GetTranslation(textId), nullptr, nullptr,
                                   SocialPages::BOX_ONE_BUTTON, GetTranslation(TEXT_CONFIRM));
}

// Returns a copy, which stays usable after the product list changes. A bad index is asserted and
// answered with a default product.
IAPProductInfo IAPProductData::GetProductInfo(size_t index) const
{
    if (index >= m_Products.size()) {
        Debug::Assert(false, "IAPProductData::GetProductInfo error index");
        return IAPProductInfo();
    }
    return m_Products[index];
}

void IAPProductData::PayforOneTypeProduct(const IAPProductInfo& product)
{
    // Shown before the store is asked, so that a result reported during the call can still hide
    // it.
    ShowWaiting(true);
    CIapControl::getInstance()->PayforOneTypeProduct(product.productId.data());
}

// Drops the receipt and its failure count but keeps the products and their synced state.
void IAPProductData::Reset()
{
    m_bReserved1 = false;
    m_bReserved2 = false;
    FinishReceipt();
}

} // namespace Lumora
