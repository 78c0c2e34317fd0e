#pragma once

#include "SharingPlistValue.h"

#include <functional>
#include <optional>
#include <string>

// The device's pasteboards (the phone's UIPasteboard), which every app on the
// device shares: a folder each under "<user folder>/Pasteboards/" (0700),
// named by the pasteboard's name percent-encoded so that no name leaves that
// folder, holding a file per type (0600, replaced atomically). Changes hold an
// exclusive lock on the folder's ".lock"; reads a shared one. A handle is only
// a name: two handles of one name see the same content.
class SharingPasteboard
{
public:
    // Longest content a read takes (the phone's packets are 10 MiB).
    static constexpr size_t kMaxContentBytes = 32u << 20;

    // The named pasteboard; nothing when the name is empty, or when it does
    // not exist and `create` is false, or it cannot be made.
    static std::optional<SharingPasteboard> pasteboardWithName(const std::string& name, bool create);
    static SharingPasteboard generalPasteboard();
    static void removePasteboardWithName(const std::string& name);

    // The folder that holds every pasteboard.
    static std::string RootFolder();
    // A name as its folder is called: everything but letters, digits, '-'
    // and '_' percent-encoded ("." becomes "%2E").
    static std::string EncodeName(const std::string& name);

    const std::string& name() const { return m_name; }
    // Nothing when the type was never written, its file cannot be read, or it
    // is larger than kMaxContentBytes.
    std::optional<SharingBytes> dataForPasteboardType(const std::string& type) const;
    bool setData(const SharingBytes& data, const std::string& type);
    bool setData(const unsigned char* data, size_t size, const std::string& type);
    // Reads the type's content and writes what `change` makes of it under one
    // exclusive lock, so that no other app's change falls between the two.
    // `change` gets nothing when the type is absent or unreadable and returns
    // nothing to leave the content as it is. False when the write fails.
    bool updateData(const std::string& type,
                    const std::function<std::optional<SharingBytes>(const std::optional<SharingBytes>&)>& change);
    // Kept for the callers that ask; every pasteboard here outlives its app.
    void setPersistent(bool persistent) { m_persistent = persistent; }
    bool isPersistent() const { return m_persistent; }

private:
    std::optional<SharingBytes> ReadLocked(const std::string& type) const;
    bool WriteLocked(const unsigned char* data, size_t size, const std::string& type);

    SharingPasteboard(std::string name, std::string folder) : m_name(std::move(name)), m_folder(std::move(folder)) {}

    std::string m_name;
    std::string m_folder;
    bool m_persistent = false;
};
