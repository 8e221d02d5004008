// Base64 and the chunked APC commands of the kitty graphics protocol.
#include "platform/adapters/terminal/kitty.h"

#include <algorithm>

#include "platform/adapters/terminal/sequences.h"

namespace {

constexpr std::size_t kChunk = 4096;  // base64 characters a command, as the protocol asks

void AppendBase64(std::string_view bytes, std::string& out) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += kDigits[(v >> 6) & 63];
        out += kDigits[v & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += kDigits[v >> 18];
        out += kDigits[(v >> 12) & 63];
        out += two ? kDigits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

}  // namespace

std::string KittyQuery() {
    return seq::kKittyCommand + ("i=" + std::to_string(seq::kKittyQueryId)) +
           ",s=1,v=1,a=q,t=d,f=24;AAAA" + seq::kStringEnd;
}

std::string KittyEditTest() {
    const std::string id = "i=" + std::to_string(seq::kKittyTestId);
    return seq::kKittyCommand + ("a=t," + id) + ",s=1,v=1,f=24,t=d,q=2;AAAA" + seq::kStringEnd +
           seq::kKittyCommand + ("a=f,r=1," + id) + ",x=0,y=0,s=1,v=1,f=24,t=d;AAAA" +
           seq::kStringEnd + KittyDelete(seq::kKittyTestId);
}

namespace {

// The PNG as chunked commands, the first (or, with `everyChunk`, each) carrying `controls`
// before the chunk flag.
void AppendCommands(std::string_view controls, std::string_view png, std::string& out,
                    bool everyChunk = false) {
    std::string payload;
    payload.reserve((png.size() + 2) / 3 * 4);
    AppendBase64(png, payload);
    for (std::size_t pos = 0; pos < payload.size() || pos == 0; pos += kChunk) {
        const bool last = pos + kChunk >= payload.size();
        out += seq::kKittyCommand;
        if (pos == 0 || everyChunk) out += controls;
        out += last ? "m=0;" : "m=1;";
        out.append(payload, pos, std::min(kChunk, payload.size() - pos));
        out += seq::kStringEnd;
        if (payload.empty()) break;
    }
}

}  // namespace

void KittyImage(std::string_view png, int id, std::string& out) {
    AppendCommands("a=T,f=100,t=d,i=" + std::to_string(id) + ",p=1,q=2,C=1,", png, out);
}

// kitty takes an edit's keys from its last chunk (an edit whose later chunks lack them replaces
// the whole frame), so every chunk carries them.
void KittyEdit(std::string_view png, int id, int x, int y, std::string& out) {
    AppendCommands("a=f,r=1,f=100,i=" + std::to_string(id) + ",x=" + std::to_string(x) +
                       ",y=" + std::to_string(y) + ",q=2,",
                   png, out, true);
}

std::string KittyDelete(int id) {
    return seq::kKittyCommand + ("a=d,d=I,q=2,i=" + std::to_string(id)) + seq::kStringEnd;
}
