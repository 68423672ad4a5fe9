/*
 * Delivers one composed message to one mail exchanger over SMTP through libcurl's easy interface,
 * and sorts the outcome into sent, not connected or refused. Send builds the envelope and an smtp
 * URL and sets the time-outs and opportunistic TLS. It then hands libcurl a per-call TTransfer.
 * ReadMessage feeds the message body from that record. Observe watches the protocol traffic
 * through libcurl's debug callback and, with TakeReplyLine, keeps the code and text of the latest
 * complete reply. Send reads those afterwards to tell "no exchanger answered" from "the exchanger
 * refused".
 */
#include "services/SmtpClient.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace vistrel {

namespace {
// libcurl's global init may not run from several threads at once, so the first TSmtpClient built
// runs it once for the whole process.
std::once_flag curlInitialised;

// What the transfer reads from and what it learns of the exchanger's replies.
struct TTransfer {
    // Message is the full composed message; Offset counts how much of it ReadMessage has already
    // handed to libcurl.
    std::string_view Message;
    size_t Offset = 0;

    // Reply bytes up to the next line feed, since the debug callback may deliver one reply line in
    // several pieces.
    std::string PartialLine;
    // Texts of the lines of a multi-line reply, gathered until its final line arrives.
    std::vector<std::string> ReplyLines;
    bool AnyReply = false;
    // The reply to the last command sent, once complete.
    int LastCode = 0;
    std::string LastText;
    // The replies to QUIT, sent after a failure too, must not hide the refusal.
    bool Quitting = false;
};

// Copies the next part of the message that fits the buffer. It returns 0 once Offset reaches the
// end, and libcurl takes that as the end of the upload. Example: a 10000-byte message read through
// a 4096-byte buffer gives 4096, 4096, 1808, then 0.
size_t ReadMessage(char* buffer, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    size_t length = std::min(size * count, transfer->Message.size() - transfer->Offset);
    std::memcpy(buffer, transfer->Message.data() + transfer->Offset, length);
    transfer->Offset += length;
    return length;
}

// Records one reply line. Example: "250-PIPELINING\r\n" then "250 OK\r\n" give LastCode 250 and
// LastText "PIPELINING\r\nOK". A lone "550" gives code 550 with empty text.
void TakeReplyLine(TTransfer& transfer, std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    transfer.AnyReply = true;
    // A '-' after the three-digit code marks a continuation. Only the line with a space or nothing
    // there ends the reply.
    bool more = line.size() > 3 && line[3] == '-';
    transfer.ReplyLines.push_back(line.size() > 4 ? line.substr(4) : std::string());
    if (more) {
        return;
    }
    int code = 0;
    // Reads at most three leading digits. A line that does not start with a digit yields 0, which
    // Send counts as below 400.
    for (size_t i = 0; i < 3 && i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        code = code * 10 + (line[i] - '0');
    }
    transfer.LastCode = code;
    transfer.LastText.clear();
    for (const std::string& text : transfer.ReplyLines) {
        transfer.LastText += (transfer.LastText.empty() ? "" : "\r\n") + text;
    }
    transfer.ReplyLines.clear();
}

// HEADER_OUT carries the commands libcurl sends and HEADER_IN the exchanger's replies. The
// callback must return 0.
int Observe(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* transfer = static_cast<TTransfer*>(user);
    if (transfer->Quitting) {
        return 0;
    }
    std::string_view text(data, size);
    if (type == CURLINFO_HEADER_OUT) {
        if (text.starts_with("QUIT")) {
            transfer->Quitting = true;
        } else {
            // Clearing on every command ties LastCode to the reply of the latest command. If the
            // dialogue breaks before that reply arrives, LastCode stays 0.
            transfer->LastCode = 0;
            transfer->LastText.clear();
        }
    } else if (type == CURLINFO_HEADER_IN) {
        transfer->PartialLine += text;
        size_t end;
        while ((end = transfer->PartialLine.find('\n')) != std::string::npos) {
            TakeReplyLine(*transfer, transfer->PartialLine.substr(0, end + 1));
            transfer->PartialLine.erase(0, end + 1);
        }
    }
    return 0;
}

struct TCurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
} // namespace

TSmtpClient::TSmtpClient(std::string greetingName, std::chrono::milliseconds connectTimeout,
                         std::chrono::milliseconds replyTimeout)
    : greetingName_(std::move(greetingName)), connectTimeout_(connectTimeout), replyTimeout_(replyTimeout) {
    // Each constructor passes through here, but only the first ever runs the global init.
    std::call_once(curlInitialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TSmtpClient::TResult TSmtpClient::Send(const std::string& address, unsigned short port,
                                       const std::string& sender, const std::vector<std::string>& recipients,
                                       const std::string& message) const {
    std::unique_ptr<CURL, TCurlCleanup> handle(curl_easy_init());
    if (!handle) {
        return {TOutcome::NotConnected, curl_easy_strerror(CURLE_FAILED_INIT)};
    }
    CURL* curl = handle.get();

    std::unique_ptr<curl_slist, TCurlCleanup> envelopeRecipients;
    for (const std::string& recipient : recipients) {
        curl_slist* list = curl_slist_append(envelopeRecipients.get(), ("<" + recipient + ">").c_str());
        if (list == nullptr) {
            return {TOutcome::NotConnected, curl_easy_strerror(CURLE_OUT_OF_MEMORY)};
        }
        // curl_slist_append returns the list head, which after the first append is the pointer
        // already held. Releasing first keeps reset from freeing the list it is about to own.
        envelopeRecipients.release();
        envelopeRecipients.reset(list);
    }

    std::string url = "smtp://" + address + ":" + std::to_string(port) + "/";
    // libcurl takes the path of an smtp URL as the EHLO name. Escaping keeps characters such as
    // '/' or '?' in the name from reshaping the URL. If escaping fails, the URL simply has no
    // path.
    if (char* name = curl_easy_escape(curl, greetingName_.data(), static_cast<int>(greetingName_.size()))) {
        url += name;
        curl_free(name);
    }
    std::string envelopeSender = "<" + sender + ">";

    TTransfer transfer;
    transfer.Message = message;
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    // Straight to the exchanger, whatever proxy the environment names.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Keeps libcurl from using signals for its time-outs, which matters when Send runs on several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout_.count()));
    // Rounded up to whole seconds, never below one. Example: 1500 ms gives 2 s, and 0 ms gives 1
    // s.
    auto replySeconds = std::chrono::ceil<std::chrono::seconds>(replyTimeout_).count();
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(std::max<long long>(1, replySeconds)));
    // Opportunistic TLS, as between mail servers: encrypt when offered, without requiring a
    // certificate the exchanger's operator may never have had signed.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, envelopeSender.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, envelopeRecipients.get());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    // The replies reach us only through the debug callback; nothing is printed.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Observe);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);

    CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        return {TOutcome::Sent, {}};
    }
    // Without a single reply line the exchanger was never reached, and the caller may try another
    // one.
    if (!transfer.AnyReply) {
        return {TOutcome::NotConnected, error[0] != '\0' ? error : curl_easy_strerror(result)};
    }
    // A 4xx or 5xx reply to the last command is the exchanger's own refusal, so its text is
    // reported. Example: "550 No such user" yields Failed with "No such user".
    if (transfer.LastCode >= 400) {
        return {TOutcome::Failed,
                transfer.LastText.empty() ? std::to_string(transfer.LastCode) : transfer.LastText};
    }
    return {TOutcome::Failed, error[0] != '\0' ? error : curl_easy_strerror(result)};
}

} // namespace vistrel
