/*
 * Stores either the characters themselves or a heap pointer with a 32-bit size in the same bytes,
 * and the last byte tells which. Constructors fill them through Assign or by taking over another
 * object's bytes, View decodes both forms for the readers and operators, and Release frees the
 * heap block. Each long text has one owner: copying allocates a new block, moving hands the block
 * over.
 */
#pragma once
// A short text in 16 bytes: up to 15 bytes kept in place, a longer one on
// the heap. A field book keeps a point number and a code for each of up to
// millions of occupations, nearly all of them a few characters long; a
// standard string takes twice the room for each.
//
// It reads as a std::string_view and converts to a std::string.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace satrove {

class TCompactText {
public:
    // The other bytes stay unset; View reads no further than the length.
    TCompactText() { FBytes[kSizeByte] = 0; }
    TCompactText(std::string_view text) { Assign(text); }
    TCompactText(const std::string& text) : TCompactText(std::string_view(text)) {}
    TCompactText(const char* text) : TCompactText(std::string_view(text)) {}
    TCompactText(const TCompactText& other) : TCompactText(other.View()) {}
    TCompactText(TCompactText&& other) noexcept {
        std::memcpy(FBytes, other.FBytes, sizeof FBytes);
        // Leaves the source empty and keeps its destructor from deleting the block that now
        // belongs to this object.
        other.FBytes[kSizeByte] = 0;
    }
    TCompactText& operator=(const TCompactText& other) {
        if (this != &other) {
            // The copy is made first, so if its allocation throws, the old text is still intact.
            TCompactText copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    TCompactText& operator=(TCompactText&& other) noexcept {
        if (this != &other) {
            // The old block must go before its pointer is overwritten. The self-assignment test
            // above keeps this from freeing the very text to be taken.
            Release();
            std::memcpy(FBytes, other.FBytes, sizeof FBytes);
            other.FBytes[kSizeByte] = 0;
        }
        return *this;
    }
    ~TCompactText() { Release(); }

    // The view points into this object or its heap block, so it holds only until the object is
    // changed, moved from or destroyed.
    std::string_view View() const {
        if (!OnHeap())
            return {FBytes, static_cast<std::size_t>(static_cast<unsigned char>(FBytes[kSizeByte]))};
        const char* data;
        std::uint32_t size;
        std::memcpy(&data, FBytes, sizeof data);
        std::memcpy(&size, FBytes + sizeof data, sizeof size);
        return {data, size};
    }
    operator std::string_view() const { return View(); }
    operator std::string() const { return std::string(View()); }
    std::string str() const { return std::string(View()); }

    // No terminating zero is stored; use it together with size().
    const char* data() const { return View().data(); }
    std::size_t size() const { return View().size(); }
    bool empty() const { return size() == 0; }
    // Like back(), needs a non-empty text.
    char front() const { return View().front(); }
    char back() const { return View().back(); }

    friend bool operator==(const TCompactText& a, const TCompactText& b) { return a.View() == b.View(); }
    friend bool operator==(const TCompactText& a, std::string_view b) { return a.View() == b; }
    // A literal converts equally well to TCompactText and to std::string_view, so without this
    // exact overload the comparison would be ambiguous.
    friend bool operator==(const TCompactText& a, const char* b) { return a.View() == std::string_view(b); }
    friend bool operator==(const TCompactText& a, const std::string& b) { return a.View() == std::string_view(b); }
    friend bool operator<(const TCompactText& a, const TCompactText& b) { return a.View() < b.View(); }
    friend bool operator<(const TCompactText& a, std::string_view b) { return a.View() < b; }
    friend bool operator<(std::string_view a, const TCompactText& b) { return a < b.View(); }
    friend std::string operator+(const TCompactText& a, std::string_view b) { return std::string(a.View()).append(b); }
    friend std::string operator+(std::string_view a, const TCompactText& b) { return std::string(a).append(b.View()); }
    friend std::string operator+(const TCompactText& a, const char* b) { return a + std::string_view(b); }
    friend std::string operator+(const char* a, const TCompactText& b) { return std::string_view(a) + b; }
    friend std::string operator+(const TCompactText& a, const std::string& b) { return a + std::string_view(b); }
    friend std::string operator+(const std::string& a, const TCompactText& b) { return std::string_view(a) + b; }

private:
    static constexpr std::size_t kInline = 15;
    static constexpr std::size_t kSizeByte = 15;
    // Lies outside the in-place lengths 0..15, so the last byte cannot be mistaken.
    static constexpr unsigned char kHeap = 0xFF;

    bool OnHeap() const { return static_cast<unsigned char>(FBytes[kSizeByte]) == kHeap; }
    // Overwrites the bytes without releasing a block, so it is for construction only. 15
    // characters stay in place; 16 go to the heap.
    void Assign(std::string_view text) {
        if (text.size() <= kInline) {
            // An empty view may hold a null pointer, which memcpy must not be given.
            if (!text.empty())
                std::memcpy(FBytes, text.data(), text.size());
            FBytes[kSizeByte] = static_cast<char>(text.size());
            return;
        }
        char* data = new char[text.size()];
        std::memcpy(data, text.data(), text.size());
        const auto size = static_cast<std::uint32_t>(text.size());
        std::memcpy(FBytes, &data, sizeof data);
        std::memcpy(FBytes + sizeof data, &size, sizeof size);
        FBytes[kSizeByte] = static_cast<char>(kHeap);
    }
    void Release() {
        if (OnHeap()) {
            char* data;
            std::memcpy(&data, FBytes, sizeof data);
            delete[] data;
            // Marks the text empty, so that a second Release does not delete the block again.
            FBytes[kSizeByte] = 0;
        }
    }

    alignas(8) char FBytes[16];
};

} // namespace satrove
