/*
 * Covers an update check apart from the download: it builds the addresses to ask, reads the reply
 * and words the offer. The functions share no state, so the caller carries each result on to the
 * next. UpdateInfoAddresses glues the name straight onto the base, which therefore needs the final
 * "/" that NormalizeUpdateBaseAddress adds. ParseUpdateInfo only splits, converts and trims;
 * whether the Address can be opened is for IsWebAddress to tell.
 */
#include "appcore/UpdateInfo.h"

#include "platform/AnsiText.h"
#include "points/MessageTexts.h"
#include "points/Numbers.h"
#include "points/TextFiles.h"
#include "points/UserMessages.h"

namespace satrove {

namespace {

// Only `text` is folded, so `prefix` has to be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

double UpdateInfo::Version() const { return StrToFloatAny(VersionText); }

UpdateInfo ParseUpdateInfo(std::string_view fileContent) {
    // Only the first three lines are looked at, however much the server sent.
    std::vector<std::string> lines;
    while (lines.size() < 3 && !fileContent.empty()) {
        const auto end = fileContent.find_first_of("\r\n");
        lines.emplace_back(fileContent.substr(0, end));
        if (end == std::string_view::npos)
            break;
        // CR LF is taken as one line end; counted as two it would add an empty line and push the
        // address out of its place.
        const bool crlf = fileContent[end] == '\r' && end + 1 < fileContent.size() && fileContent[end + 1] == '\n';
        fileContent.remove_prefix(end + (crlf ? 2 : 1));
    }
    const auto line = [&lines](std::size_t index) {
        return index < lines.size() ? AnsiToUtf8(lines[index]) : std::string();
    };
    UpdateInfo info;
    // TrimBlanks gives a view into the temporary from line(), so the copy has to be made within
    // the same statement.
    info.VersionText = std::string(TrimBlanks(line(0)));
    info.Address = std::string(TrimBlanks(line(1)));
    info.Description = line(2);
    ReplaceAllText(info.Description, "#13", "\n");
    return info;
}

TVersionVerdict CompareVersions(double offered, double own) {
    // Versions compare as decimal numbers: 2021.10 equals 2021.1, and 2021.9 is above 2021.12.
    if (offered == own)
        return TVersionVerdict::vvUpToDate;
    return offered < own ? TVersionVerdict::vvUnpublished : TVersionVerdict::vvUpdateAvailable;
}

std::string UpdateOfferText(const UpdateInfo& info) {
    // In a translated text only the first "%s" is the version; anything else stays as written.
    std::string text = Localized(msg::UpdateAvailable, {info.VersionText});
    // Added after Localized has run, so a "%s" in the description stays as written.
    if (!info.Description.empty())
        text += "\n\n" + info.Description;
    text += "\n\n" + Localized(msg::UpdateMoreQuestion);
    return text;
}

bool IsWebAddress(std::string_view address) {
    std::size_t hostStart = 0;
    if (StartsWithNoCase(address, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(address, "http://"))
        hostStart = 7;
    else
        return false;
    // The cast keeps bytes of 0x80 and above, negative where char is signed, from counting as
    // control characters.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f)
            return false;
    const std::string_view rest = address.substr(hostStart);
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    return !host.empty() && host.front() != ':' && host.front() != '@';
}

std::string NormalizeUpdateBaseAddress(std::string_view configured, std::string_view builtInDefault) {
    std::string address(TrimBlanks(configured));
    if (address.empty())
        address = std::string(TrimBlanks(builtInDefault));
    if (address.find("://") == std::string::npos)
        address.insert(0, "https://");
    if (address.back() != '/')
        address += '/';
    return address;
}

std::vector<std::string> UpdateInfoAddresses(std::string_view baseAddress, std::string_view internalName) {
    const std::string stem = std::string(baseAddress) + std::string(internalName);
    return {stem + ".upd", stem + ".Polski.upd"};
}

} // namespace satrove
