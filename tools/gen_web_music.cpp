// Renders the music themes into Ogg Vorbis files for players that have no synthesizer of their
// own (the browser): each theme through the game's own sequencer and synthesizer, exactly as the
// desktop game renders it into its audio device at the nominal gain, then encoded by Debian's
// oggenc.
//
// A file holds its theme once, from its first sample to the theme's end, then
// kRecordingTailSeconds (platform/MidiFile.h) of release and reverb, fading to silence over the
// last kFadeSeconds. A player that moves on as the desktop rotation does starts the next theme
// when a file reaches its theme's end, that is kRecordingTailSeconds before the file's own end.
//
// Usage: gen_web_music GAME_DIR OUT_DIR THEMES
//   GAME_DIR  the data tree holding music/theme1.mid .. theme12.mid
//   OUT_DIR   where music/theme<n>.ogg are written
//   THEMES    "all", or one theme's number (1..12)
#include <sys/wait.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/Music.h"
#include "platform/MidiFile.h"
#include "tools/kit/Generator.h"

namespace {

constexpr int kRate = 44100;
constexpr double kFadeSeconds = 0.5;
// Vorbis quality, -1 (smallest) to 10: the themes' instruments keep their sound, and the twelve
// stay a few megabytes.
constexpr const char* kQuality = "0";
constexpr int kBlockFrames =
    4096;  // any multiple of the synthesizer's 64-frame steps renders alike

// The theme once to its end and the tail after it, interleaved 16-bit stereo.
std::vector<std::int16_t> RenderTheme(vz::TMidiSynth& synth, const vz::TMidiSong& theme) {
  if (!synth.Play(theme)) throw std::runtime_error("the synthesizer does not start the theme");
  const auto end = static_cast<std::size_t>((theme.EndMicroseconds * kRate + 999999) / 1000000);
  const auto frames = end + static_cast<std::size_t>(vz::kRecordingTailSeconds * kRate);
  std::vector<std::int16_t> samples(2 * (frames + kBlockFrames));
  std::size_t done = 0;
  for (; done < frames || synth.Playing(); done += kBlockFrames) {
    if (2 * (done + kBlockFrames) > samples.size()) samples.resize(2 * (done + kBlockFrames));
    synth.Render(samples.data() + 2 * done, kBlockFrames);
  }
  samples.resize(2 * frames);
  const auto fade = static_cast<std::size_t>(kFadeSeconds * kRate);
  for (std::size_t i = 0; i < fade; ++i) {
    const double gain = static_cast<double>(fade - i) / static_cast<double>(fade + 1);
    for (int c = 0; c < 2; ++c) {
      std::int16_t& s = samples[2 * (frames - fade + i) + static_cast<std::size_t>(c)];
      s = static_cast<std::int16_t>(static_cast<double>(s) * gain);
    }
  }
  return samples;
}

void Encode(const std::vector<std::int16_t>& samples, int serial, const std::string& path) {
  const std::string command =
      "oggenc --quiet --raw --raw-bits=16 --raw-chan=2 --raw-rate=" + std::to_string(kRate) +
      " --raw-endianness=0 --quality=" + kQuality + " --serial=" + std::to_string(serial) +
      " --output='" + path + "' -";
  // An encoder that is missing or stops early fails the write instead of ending this program.
  std::signal(SIGPIPE, SIG_IGN);
  std::FILE* pipe = popen(command.c_str(), "w");
  if (pipe == nullptr) throw std::runtime_error("cannot run oggenc (vorbis-tools)");
  std::vector<unsigned char> bytes(2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    bytes[2 * i] = static_cast<unsigned char>(v & 0xFF);  // little-endian, as oggenc is told
    bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), pipe) == bytes.size();
  const int status = pclose(pipe);
  if (!written || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("oggenc (vorbis-tools) could not encode " + path);
}

}  // namespace

int main(int argc, char** argv) {
  return vz::content::RunGenerator(
      argc, argv, "gen_web_music GAME_DIR OUT_DIR THEMES",
      [](const std::vector<std::string>& args) {
        namespace fs = std::filesystem;
        const fs::path out = fs::absolute(args[1]);
        int first = 1, last = vz::kThemeCount;
        if (args[2] != "all") {
          first = last = std::stoi(args[2]);
          if (first < 1 || first > vz::kThemeCount) throw std::runtime_error("no theme " + args[2]);
        }
        // The themes are read as the game reads them, from inside the data tree.
        fs::current_path(args[0]);
        const vz::TThemes themes = vz::ReadThemes();
        for (int n = first; n <= last; ++n) {
          const std::optional<vz::TMidiSong>& read = themes[static_cast<std::size_t>(n - 1)];
          if (!read) throw std::runtime_error("theme " + std::to_string(n) + " cannot be read");
          const vz::TMidiSong& theme = *read;
          // A synthesizer of its own for each theme, so that no theme starts over the reverb of
          // another and each file is the same however many are rendered.
          std::string error, silence, note;
          const std::unique_ptr<vz::TMidiSynth> synth =
              vz::MakeMusicSynth(kRate, vz::Music.Synthesized, &error);
          if (!synth) throw std::runtime_error(error);
          if (!vz::LoadThemeSoundFont(*synth, theme, &silence, &note))
            throw std::runtime_error(silence);
          if (!note.empty()) throw std::runtime_error(note);
          const fs::path file = out / vz::RecordingFile(theme.File);
          fs::create_directories(file.parent_path());
          Encode(RenderTheme(*synth, theme), n, file.string());
        }
      });
}
