#include "platform/MidiSynth.h"

#include <SDL_error.h>
#include <SDL_rwops.h>
#include <emscripten.h>

// SDL2_mixer's own copy of stb_vorbis decodes the recordings: its functions are compiled into the
// mixer, so only their declarations are taken here, with the mixer's settings. That copy reads
// through SDL_RWops only (its reader of memory is cut out): a recording reaches it as SDL's stream
// over the file's bytes.
#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_SDL 1
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#include <stb_vorbis.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>

#include "platform/Files.h"
#include "platform/Terminal.h"

namespace vz {

// The browser has no FluidSynth. This synthesizer plays each song's recording instead
// (RecordingFile: the desktop's synthesizer rendered it when the game was built), decoding it as
// it goes, so that both builds sound alike, and it keeps the song's time as the desktop's does,
// so that the music's rotation runs alike. A song without a recording runs its course silently.
//
// The page fetches the recordings after the game's first frame, one after another: a song whose
// recording is still on its way waits for it, its time standing still, and starts from its
// beginning when the file is there (or silently, if it never comes). The wait is looked at once
// a block: nothing holds a frame up.

namespace {

// True while the page is still fetching `file` (a path from the game's folder); it then fetches
// that one next. False once the file is there, or will never be.
// clang-format off
EM_JS(int, RecordingOnItsWay, (const char* file), {
  return Module['recordingOnItsWay'] ? Module['recordingOnItsWay'](UTF8ToString(file)) : 0;
});
// clang-format on

constexpr int kMaxBlockFrames = 8192;  // blocks are rendered in pieces of at most this
constexpr int kDecodeFrames = 1024;    // frames decoded at a time
constexpr int kChannels = 2;
constexpr std::uint64_t kWholeStep = std::uint64_t{1} << 32;  // one source frame, in steps

// Closes a decoder when it goes.
struct TCloseDecoder {
  void operator()(stb_vorbis* decoder) const { stb_vorbis_close(decoder); }
};

// A recording being played: decoded a few frames ahead of what is heard and brought to the
// device's rate by linear interpolation between neighbouring frames (at the recording's own rate
// the frames pass through unchanged). Lives from the Play that opens it to its last frame, or to
// the next Stop.
class TRecording {
 public:
  // The recording in `bytes`, to be played at `rate` frames per second; nullptr, with the reason
  // in *error, when it is not Ogg Vorbis.
  static std::unique_ptr<TRecording> Open(std::string bytes, int rate, std::string* error) {
    std::unique_ptr<TRecording> r(new TRecording);
    r->bytes_ = std::move(bytes);
    if (r->bytes_.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
      *error = "too large";
      return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(r->bytes_.data(), static_cast<int>(r->bytes_.size()));
    if (source == nullptr) {
      *error = SDL_GetError();
      return nullptr;
    }
    // The decoder closes the stream when it goes, or at once when it cannot open.
    int problem = 0;
    r->decoder_.reset(stb_vorbis_open_rwops(source, 1, &problem, nullptr));
    if (!r->decoder_) {
      *error = "not Ogg Vorbis (stb_vorbis error " + std::to_string(problem) + ")";
      return nullptr;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(r->decoder_.get());
    const std::uint64_t frames = stb_vorbis_stream_length_in_samples(r->decoder_.get());
    const auto tail = static_cast<std::uint64_t>(kRecordingTailSeconds * info.sample_rate);
    if (info.sample_rate == 0 || frames <= tail) {
      *error = "holds no song before its tail";
      return nullptr;
    }
    const auto to = static_cast<std::uint64_t>(rate);
    r->step_ = (std::uint64_t{info.sample_rate} << 32) / to;
    r->songEnd_ = ((frames - tail) * to + info.sample_rate - 1) / info.sample_rate;
    r->hasFrom_ = r->Decode(&r->from_);
    r->hasTo_ = r->Decode(&r->to_);
    return r;
  }

  // Frames at the device's rate from the start to the song's end: the recording less its tail.
  std::uint64_t SongEnd() const { return songEnd_; }

  // Adds the next `frames` frames into `block` (interleaved stereo). False once every frame has
  // been played; the rest of the block is left as it was.
  bool MixInto(float* block, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (!hasFrom_) return false;
      const float t = static_cast<float>(phase_) / static_cast<float>(kWholeStep);
      for (int c = 0; c < kChannels; ++c)
        block[kChannels * i + c] += from_[c] + (to_[c] - from_[c]) * t;
      for (phase_ += step_; phase_ >= kWholeStep; phase_ -= kWholeStep) {
        from_ = to_;
        hasFrom_ = hasTo_;
        hasTo_ = hasTo_ && Decode(&to_);
      }
    }
    return hasFrom_;
  }

 private:
  TRecording() = default;

  // The next frame of the recording, or false (and silence) past its end.
  bool Decode(std::array<float, kChannels>* frame) {
    if (next_ == decodedFrames_) {
      next_ = 0;
      const int got = stb_vorbis_get_samples_float_interleaved(
          decoder_.get(), kChannels, decoded_.data(), static_cast<int>(decoded_.size()));
      decodedFrames_ = std::max(got, 0);
    }
    if (next_ == decodedFrames_) {
      *frame = {};
      return false;
    }
    for (int c = 0; c < kChannels; ++c) (*frame)[c] = decoded_[kChannels * next_ + c];
    ++next_;
    return true;
  }

  std::string bytes_;  // the whole file, which the decoder reads through its stream
  std::unique_ptr<stb_vorbis, TCloseDecoder> decoder_;
  std::array<float, kChannels * kDecodeFrames> decoded_{};
  int decodedFrames_ = 0;  // frames in decoded_
  int next_ = 0;           // the first of them not yet taken
  // The output lies between two neighbouring frames of the recording, phase_ / kWholeStep of the
  // way from one to the other; step_ is how far it moves at each frame of the device's rate.
  std::array<float, kChannels> from_{}, to_{};
  bool hasFrom_ = false, hasTo_ = false;  // false past the recording's end
  std::uint64_t phase_ = 0;
  std::uint64_t step_ = kWholeStep;
  std::uint64_t songEnd_ = 0;
};

// The recording in `file` ready to play, or nullptr when there is none (the reason is printed
// then).
std::unique_ptr<TRecording> OpenRecording(const std::string& file, int rate) {
  std::optional<std::string> bytes;
  try {
    bytes = ReadFileIfExists(file);
  } catch (const std::exception& e) {
    PrintMessage(std::string(e.what()) + "; the theme runs silently");
    return nullptr;
  }
  if (!bytes) {
    PrintMessage(file + ": missing; the theme runs silently");
    return nullptr;
  }
  std::string error;
  std::unique_ptr<TRecording> recording = TRecording::Open(std::move(*bytes), rate, &error);
  if (!recording) PrintMessage(file + ": " + error + "; the theme runs silently");
  return recording;
}

// Frames at `rate` from the start to the end of the song's last event: a song's length without
// its recording.
std::uint64_t SilentSongEnd(const TMidiSong& song, int rate) {
  return (song.EndMicroseconds * static_cast<std::uint64_t>(rate) + 999999) / 1000000;
}

}  // namespace

struct TMidiSynth::TFluid {
  bool Voiced = false;               // recordings are played (LoadSoundFont was called)
  std::unique_ptr<TRecording> Song;  // the song playing, then its tail
  std::unique_ptr<TRecording> Tail;  // the song before it, ringing out under it
  std::uint64_t SongEnd = 0;         // position_ at which the song ends
  std::string Awaited;               // the song's recording while the page fetches it
  std::uint64_t SilentEnd = 0;       // SongEnd should the awaited recording never come
  std::vector<float> Block = std::vector<float>(kChannels * kMaxBlockFrames);  // device thread
};

std::unique_ptr<TMidiSynth> TMidiSynth::Create(int sampleRate, std::string* /*error*/) {
  std::unique_ptr<TMidiSynth> synth(new TMidiSynth);
  synth->rate_ = sampleRate;
  synth->fluid_ = std::make_unique<TFluid>();
  return synth;
}

TMidiSynth::~TMidiSynth() = default;

// The recordings stand for the instruments: with them loaded, songs sound. A synthesizer that
// loads none (a headless run) keeps the songs' time without decoding anything.
bool TMidiSynth::LoadSoundFont(const std::string& /*path*/, std::string* /*error*/,
                               const std::vector<TPlayedNote>* /*played*/, std::string* /*note*/) {
  std::lock_guard guard(lock_);
  fluid_->Voiced = true;
  return true;
}

// The recordings stand in for the SoundFonts: none is held.
int TMidiSynth::SoundFontCount() const { return 0; }

bool TMidiSynth::Play(const TMidiSong& song) {
  // Read and opened before the device's thread is held up.
  std::unique_ptr<TRecording> recording;
  std::string awaited;
  if (fluid_->Voiced && !song.File.empty()) {
    std::string file = RecordingFile(song.File);
    if (RecordingOnItsWay(file.c_str()) != 0) {
      awaited = std::move(file);
    } else {
      recording = OpenRecording(file, rate_);
    }
  }
  const std::uint64_t silentEnd = SilentSongEnd(song, rate_);
  const std::uint64_t end = recording ? recording->SongEnd() : silentEnd;
  std::unique_lock guard(lock_, std::chrono::milliseconds(kHandoverWaitMs));
  if (!guard.owns_lock()) return false;
  TFluid& f = *fluid_;
  // A song that reached its end goes on ringing out under the next one, as the desktop's reverb
  // does; one cut short stops at once. What goes is freed once the device's thread is let go.
  std::unique_ptr<TRecording> previous = std::move(f.Song), gone = std::move(f.Tail);
  if (position_ >= f.SongEnd) f.Tail = std::move(previous);
  f.Song = std::move(recording);
  f.SongEnd = end;
  f.Awaited = std::move(awaited);
  f.SilentEnd = silentEnd;
  position_ = 0;
  playing_ = true;
  guard.unlock();
  return true;
}

void TMidiSynth::Stop() {
  playing_ = false;
  std::unique_lock guard(lock_, std::chrono::milliseconds(kHandoverWaitMs));
  if (!guard.owns_lock()) return;
  std::unique_ptr<TRecording> song = std::move(fluid_->Song), tail = std::move(fluid_->Tail);
  fluid_->Awaited.clear();
  guard.unlock();
}

void TMidiSynth::SetGain(double gain) { gain_ = static_cast<float>(std::max(gain, 0.0)); }

void TMidiSynth::SetEffects(bool /*on*/) {}

void TMidiSynth::Render(std::int16_t* stereo, int frames) {
  std::lock_guard guard(lock_);
  TFluid& f = *fluid_;
  // The awaited recording has come, or will not: the song starts now, from its beginning.
  if (!f.Awaited.empty() && RecordingOnItsWay(f.Awaited.c_str()) == 0) {
    f.Song = OpenRecording(f.Awaited, rate_);
    f.SongEnd = f.Song ? f.Song->SongEnd() : f.SilentEnd;
    f.Awaited.clear();
  }
  float* block = f.Block.data();
  while (frames > 0) {
    const int n = std::min(frames, kMaxBlockFrames);
    std::fill(block, block + kChannels * n, 0.0F);
    if (f.Song && !f.Song->MixInto(block, n)) f.Song.reset();
    if (f.Tail && !f.Tail->MixInto(block, n)) f.Tail.reset();
    if (f.Awaited.empty()) position_ += static_cast<std::uint64_t>(n);
    if (playing_ && position_ >= f.SongEnd) playing_ = false;
    // The gain moves from the last block's to the one set now over the block, as the desktop's.
    const float to = gain_;
    const float from = renderedGain_.value_or(to);
    for (int i = 0; i < n; ++i) {
      const float g = from + (to - from) * static_cast<float>(i + 1) / static_cast<float>(n);
      for (int c = 0; c < kChannels; ++c) {
        // Decoded samples are in [-1, 1]: 32768 gives back the 16-bit samples the recording was
        // made from.
        const float v = block[kChannels * i + c] * g * 32768.0F;
        stereo[kChannels * i + c] =
            static_cast<std::int16_t>(std::lrint(std::clamp(v, -32768.0F, 32767.0F)));
      }
    }
    renderedGain_ = to;
    stereo += kChannels * n;
    frames -= n;
  }
}

void TMidiSynth::RenderInto(void* user, std::int16_t* stereo, int frames) {
  static_cast<TMidiSynth*>(user)->Render(stereo, frames);
}

}  // namespace vz
