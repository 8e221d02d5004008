// The plainest SDL2 program that shows a 640x480 indexed frame at 60 frames a second in a window
// of the given size: the yardstick for the window adapter's CPU use. Run by window_bench.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

// Changes some pixels of an indexed picture, converts it through a palette into a streaming
// texture, presents it and sleeps until the next frame is due. The optional arguments are frame
// count, width and height; the loop ends by count alone, since events are drained and dropped.
int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 180;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1280,
              height = argc > 3 ? std::atoi(argv[3]) : 960;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, 640, 480);
    std::vector<std::uint8_t> indexed(640 * 480);
    const std::uint32_t palette[6] = {0xFF000000, 0xFF0000AA, 0xFF00AA00,
                                      0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA};
    // The picture is doubled and centred: a 1280x960 window gives offsets of 0, a 640x480 one
    // gives -320 and -240, showing only the middle.
    const SDL_Rect dest{(width - 1280) / 2, (height - 960) / 2, 1280, 960};
    const Uint64 period = SDL_GetPerformanceFrequency() / 60;
    Uint64 next = SDL_GetPerformanceCounter();
    for (int f = 0; f < frames; ++f) {
        // The remainder keeps each index within the palette's six entries; pixel 97 holds 1 in
        // frame 0 and 2 in frame 1.
        for (std::size_t i = 0; i < indexed.size(); i += 97)
            indexed[i] = static_cast<std::uint8_t>((i + f) % 6);
        void* pixels;
        int pitch;
        SDL_LockTexture(texture, nullptr, &pixels, &pitch);
        for (int y = 0; y < 480; ++y) {
            // The pitch counts bytes and may exceed 640 * 4, so the row is found before the cast
            // to pixels.
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
            for (int x = 0; x < 640; ++x)
                row[x] = palette[indexed[static_cast<std::size_t>(y) * 640 + x]];
        }
        SDL_UnlockTexture(texture);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &dest);
        SDL_RenderPresent(renderer);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        // Advancing from the last deadline, not from now, keeps delays from adding up.
        next += period;
        const Uint64 now = SDL_GetPerformanceCounter();
        // The counters are unsigned, so without this test a late frame would wrap to a huge delay.
        if (next > now)
            SDL_Delay(static_cast<Uint32>((next - now) * 1000 / SDL_GetPerformanceFrequency()));
    }
    SDL_Quit();
    return 0;
}
