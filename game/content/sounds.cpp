// Sounds made by a tiny chiptune synthesizer: square, triangle and noise voices with
// envelopes, and a step sequencer for the two music loops. Every note starts and ends on a
// short ramp, and a loop's note tails wrap round to its start, so loops join without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "game/content/art_parts.h"

namespace pk::game {

namespace {

constexpr int kRate = 44100;

enum class Wave { Square, Triangle, Saw, Sine, Noise };

// The builders below fill this by position, so reordering or inserting a field changes their
// sounds without a compile error.
struct Voice {
    Wave wave = Wave::Square;
    float duty = 0.5f;  // squares only
    float volume = 0.3f;
    float attack = 0.004f;  // seconds
    float decay = 0.08f;
    float sustain = 0.6f;  // level after the decay, 0..1
    float release = 0.05f;
    float vibrato = 0;  // semitones
};

// A noise source that repeats the same sequence for the same seed.
struct Noise {
    uint32_t state;
    // A xorshift generator stuck at zero stays there, so the + 1 keeps seed 0 usable.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
    float Next() {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // The low 24 bits divided by 2^23 span 0 to just under 2, so the result runs from -1 to
        // just under 1.
        return (state & 0xffffff) / float(0x800000) - 1;
    }
};

float Osc(Wave w, double phase, float duty, Noise& noise) {
    // Phase counts whole cycles and only its fraction matters, so it may grow without limit.
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Square:
            return p < duty ? 1.0f : -1.0f;
        case Wave::Triangle:
            // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back.
            return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Saw:
            return float(2 * p - 1);
        case Wave::Sine:
            return float(std::sin(2 * kPi * float(p)));
        case Wave::Noise:
            return noise.Next();
    }
    return 0;
}

float Envelope(const Voice& v, float t, float length) {
    float e;
    if (t < v.attack)
        e = t / v.attack;
    else if (t < v.attack + v.decay)
        e = 1 - (1 - v.sustain) * (t - v.attack) / v.decay;
    else
        e = v.sustain;
    // The release scales whatever level the note has reached, so a note that ends in mid-decay
    // fades without a jump. With sustain 0.6 and release 0.05, the gain 0.025 s past the end is
    // 0.3. It reaches zero at length + release, where AddNote stops.
    if (t > length) e *= std::max(0.0f, 1 - (t - length) / v.release);
    return e;
}

// Note 69 is 440 Hz and 12 steps double the pitch, so 57 gives 220 and 81 gives 880.
float NoteHz(int midi) {
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

// Adds one note at `start` seconds lasting `length` (plus its release). With wrap the
// samples past the end continue at the beginning.
void AddNote(std::vector<float>& out, const Voice& v, float hzFrom, float hzTo, float start,
             float length, bool wrap, uint32_t seed = 1) {
    Noise noise(seed);
    int first = int(start * kRate), count = int((length + v.release) * kRate);
    double phase = 0;
    // Noise voices repeat this value until the phase completes a cycle. At 4000 Hz that is about
    // 11 samples per value, so a lower hz sounds rougher and darker.
    float noiseHold = 0;
    int n = int(out.size());
    for (int i = 0; i < count; ++i) {
        float t = float(i) / kRate;
        // Glide position: 0 at the start, 1 from the note's end through its release, which
        // therefore stays at hzTo. The lower bound avoids dividing by a zero length.
        float k = std::min(1.0f, t / std::max(length, 1e-3f));
        // Interpolates by ratio, so the glide is even in semitones: halfway from 150 to 45 Hz is
        // about 82, not 97.5. Both frequencies must be above zero.
        float hz = hzFrom * std::pow(hzTo / hzFrom, k);
        if (v.vibrato > 0) hz *= std::pow(2.0f, v.vibrato * std::sin(2 * kPi * 6 * t) / 12);
        // Summing the phase step by step keeps the wave continuous while hz changes; computing it
        // as hz * t would make it jump during glides and vibrato.
        phase += hz / kRate;
        float s;
        if (v.wave == Wave::Noise) {
            // Noise pitch: a new random value every 1/hz seconds.
            if (phase >= 1) phase -= std::floor(phase), noiseHold = noise.Next();
            s = noiseHold;
        } else {
            s = Osc(v.wave, phase, v.duty, noise);
        }
        int at = first + i;
        // In the 16-second lobby loop of 705600 samples, index 705700 lands on sample 100. The
        // buffer must not be empty here.
        if (wrap) at %= n;
        if (at < 0 || at >= n) continue;
        // Notes add up, so overlapping voices may pass 1.0 until Normalize scales the finished
        // mix.
        out[at] += s * v.volume * Envelope(v, t, length);
    }
}

// Scales so the loudest sample is at `peak`.
void Normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float x : s)
        m = std::max(m, std::fabs(x));
    // A silent buffer is left as it is, which avoids dividing by zero.
    if (m > 0)
        for (float& x : s)
            x *= peak / m;
}

// Moves the loop's start by a few samples (at most about 10 ms) to where two neighbouring
// samples are closest, so the last sample leads smoothly into the first.
void SeamlessJoin(std::vector<float>& s) {
    // The search below reads the first 512 samples, so very short buffers are left alone.
    if (s.size() < 1024) return;
    size_t best = 0;
    float bestStep = std::fabs(s.front() - s.back());
    for (size_t k = 1; k < 512; ++k) {
        // The small second term favours a start near zero level when two steps are about equally
        // small.
        float step = std::fabs(s[k] - s[k - 1]) + 0.1f * std::fabs(s[k]);
        if (step < bestStep) bestStep = step, best = k;
    }
    // Rotation keeps the circular order and the length: s[best] comes first and s[best - 1] last.
    std::rotate(s.begin(), s.begin() + long(best), s.end());
}

AudioClipRef MakeClip(std::string name, std::vector<float> samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->sampleRate = kRate;
    c->channels = 1;
    c->samples = std::move(samples);
    return c;
}

// The length chosen here is final. Notes added without wrap are cut at the buffer's end, so leave
// room for the last note plus its release.
std::vector<float> Silence(float seconds) {
    return std::vector<float>(size_t(seconds * kRate), 0.0f);
}

// --- Interface sounds ---------------------------------------------------------------------

AudioClipRef Click() {
    auto s = Silence(0.06f);
    // With sustain 0 the sound is all decay: it is silent after 0.031 s, before its nominal end at
    // 0.035 s.
    Voice v{Wave::Square, 0.25f, 0.5f, 0.001f, 0.03f, 0.0f, 0.01f};
    AddNote(s, v, 1400, 900, 0, 0.035f, false);
    Normalize(s, 0.6f);
    return MakeClip("ui_click", s);
}

AudioClipRef TabClick() {
    auto s = Silence(0.08f);
    Voice v{Wave::Triangle, 0.5f, 0.6f, 0.002f, 0.05f, 0.0f, 0.02f};
    AddNote(s, v, 660, 520, 0, 0.05f, false);
    Voice tick{Wave::Noise, 0.5f, 0.15f, 0.001f, 0.01f, 0.0f, 0.005f};
    AddNote(s, tick, 8000, 8000, 0, 0.01f, false, 3);
    Normalize(s, 0.55f);
    return MakeClip("ui_tab", s);
}

AudioClipRef Confirm() {
    auto s = Silence(0.35f);
    Voice v{Wave::Square, 0.25f, 0.4f, 0.002f, 0.05f, 0.5f, 0.08f};
    AddNote(s, v, NoteHz(83), NoteHz(83), 0, 0.07f, false);      // B5
    // Starts just as the first note begins its 0.08 s release, so the two overlap instead of
    // leaving a gap.
    AddNote(s, v, NoteHz(88), NoteHz(88), 0.07f, 0.16f, false);  // E6
    Normalize(s, 0.6f);
    return MakeClip("ui_confirm", s);
}

AudioClipRef BoxOpen() {
    auto s = Silence(1.4f);
    // A drum roll of noise that swells, then a bright rising arpeggio and a shimmer.
    Voice roll{Wave::Noise, 0.5f, 0.25f, 0.002f, 0.03f, 0.2f, 0.02f};
    // Hits come every 45 ms with a rising noise rate and a new seed each. The last one has faded
    // by 0.545 s, just before the arpeggio starts at 0.55 s.
    for (int i = 0; i < 12; ++i)
        AddNote(s, roll, 3000 + i * 200, 3000 + i * 200, i * 0.045f, 0.03f, false, 10 + i);
    Voice arp{Wave::Square, 0.125f, 0.35f, 0.003f, 0.06f, 0.5f, 0.1f};
    const int notes[] = {72, 76, 79, 84, 88, 91, 96};
    for (int i = 0; i < 7; ++i)
        AddNote(s, arp, NoteHz(notes[i]), NoteHz(notes[i]), 0.55f + i * 0.06f, 0.09f, false);
    Voice shimmer{Wave::Triangle, 0.5f, 0.25f, 0.01f, 0.2f, 0.4f, 0.3f, 0.3f};
    AddNote(s, shimmer, NoteHz(96), NoteHz(96), 0.97f, 0.2f, false);
    AddNote(s, shimmer, NoteHz(91), NoteHz(91), 0.97f, 0.2f, false);
    Normalize(s, 0.7f);
    return MakeClip("ui_box_open", s);
}

AudioClipRef Deny() {
    auto s = Silence(0.3f);
    Voice v{Wave::Square, 0.5f, 0.35f, 0.002f, 0.04f, 0.6f, 0.04f};
    AddNote(s, v, NoteHz(50), NoteHz(50), 0, 0.08f, false);
    // The second tone slides down one semitone, from 46 to 45, while it sounds.
    AddNote(s, v, NoteHz(46), NoteHz(45), 0.1f, 0.12f, false);
    Normalize(s, 0.55f);
    return MakeClip("ui_deny", s);
}

// --- Battle effects -----------------------------------------------------------------------

AudioClipRef MeleeHit() {
    auto s = Silence(0.22f);
    Voice thump{Wave::Sine, 0.5f, 0.8f, 0.001f, 0.12f, 0.0f, 0.03f};
    AddNote(s, thump, 180, 55, 0, 0.14f, false);
    Voice crack{Wave::Noise, 0.5f, 0.6f, 0.001f, 0.06f, 0.0f, 0.02f};
    // The noise rate falls from 6000 to 1500, so the crack darkens as it fades over the low thump.
    AddNote(s, crack, 6000, 1500, 0, 0.07f, false, 7);
    Voice ring{Wave::Square, 0.3f, 0.12f, 0.001f, 0.08f, 0.0f, 0.02f};
    AddNote(s, ring, 1250, 1150, 0.005f, 0.08f, false);
    Normalize(s, 0.8f);
    return MakeClip("fx_melee_hit", s);
}

AudioClipRef BowShot() {
    auto s = Silence(0.28f);
    Voice twang{Wave::Triangle, 0.5f, 0.6f, 0.001f, 0.12f, 0.0f, 0.03f};
    AddNote(s, twang, 420, 300, 0, 0.12f, false);
    // The slow 40 ms attack and later start let the twang be heard first.
    Voice whoosh{Wave::Noise, 0.5f, 0.35f, 0.04f, 0.12f, 0.0f, 0.05f};
    AddNote(s, whoosh, 2500, 5000, 0.02f, 0.18f, false, 5);
    Normalize(s, 0.7f);
    return MakeClip("fx_bow_shot", s);
}

AudioClipRef MagicCast() {
    auto s = Silence(0.5f);
    Voice rise{Wave::Square, 0.125f, 0.3f, 0.01f, 0.2f, 0.5f, 0.12f, 0.4f};
    // Glides up 19 semitones in 0.32 s, while the four sparkle notes enter on top every 70 ms from
    // 0.05 s.
    AddNote(s, rise, NoteHz(72), NoteHz(91), 0, 0.32f, false);
    Voice sparkle{Wave::Triangle, 0.5f, 0.3f, 0.002f, 0.05f, 0.3f, 0.06f};
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        AddNote(s, sparkle, NoteHz(notes[i]), NoteHz(notes[i]), 0.05f + i * 0.07f, 0.06f, false);
    Voice air{Wave::Noise, 0.5f, 0.12f, 0.08f, 0.2f, 0.2f, 0.1f};
    AddNote(s, air, 9000, 9000, 0, 0.3f, false, 9);
    Normalize(s, 0.7f);
    return MakeClip("fx_magic_cast", s);
}

// --- Music --------------------------------------------------------------------------------

// A melody as tokens, one per step: a note ("C5", "F#4"), "-" to hold, "." for a rest.
struct Step {
    // Other negative values also mark entries that make no sound; AddMelody skips anything below
    // zero.
    int note = -1;  // -1 rest
    int length = 1;
};

int ParseNote(const std::string& t) {
    // Semitones above C, since octave numbers change at C and not at A. "A4" gives 12 * 5 + 9 = 69
    // and "F#4" gives 12 * 5 + 5 + 1 = 66. A token must be a capital A to G, an optional # and an
    // octave number; the letter is not checked, and std::stoi throws if no number follows.
    static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int n = kBase[t[0] - 'A'];
    size_t i = 1;
    if (i < t.size() && t[i] == '#') ++n, ++i;
    int octave = std::stoi(t.substr(i));
    return 12 * (octave + 1) + n;
}

// Returns one entry per token, so an entry's index is its step number, from which AddMelody
// computes the start time. "C5 . E5" gives note 72 at step 0, a rest at 1 and note 76 at 2.
std::vector<Step> ParseMelody(const std::string& text) {
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), '|', ' ');  // bar lines are for the reader
    std::istringstream in(spaced);
    std::vector<Step> steps;
    std::string t;
    while (in >> t) {
        if (t == "-") {
            if (!steps.empty()) ++steps.back().length;
            steps.push_back({-2, 0});  // placeholder keeps the step count
        } else if (t == ".") {
            steps.push_back({-1, 1});
        } else {
            steps.push_back({ParseNote(t), 1});
        }
    }
    return steps;
}

void AddMelody(std::vector<float>& out, const std::string& text, float stepSeconds, const Voice& v,
               int transpose = 0) {
    std::vector<Step> steps = ParseMelody(text);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].note < 0) continue;
        float hz = NoteHz(steps[i].note + transpose);
        // Sounding for 85% of the written length separates repeated notes; the release fades into
        // the gap. One step of 0.25 s sounds for 0.2125 s before its release.
        AddNote(out, v, hz, hz, i * stepSeconds, steps[i].length * stepSeconds * 0.85f, true);
    }
}

// Drums, one character per step: k kick, s snare, h hat, '.' nothing.
void AddDrums(std::vector<float>& out, const std::string& pattern, float stepSeconds,
              float volume) {
    Voice kick{Wave::Sine, 0.5f, 0.9f * volume, 0.001f, 0.1f, 0.0f, 0.03f};
    Voice snare{Wave::Noise, 0.5f, 0.45f * volume, 0.001f, 0.08f, 0.1f, 0.04f};
    Voice hat{Wave::Noise, 0.5f, 0.18f * volume, 0.001f, 0.025f, 0.0f, 0.01f};
    int i = 0;
    for (char ch : pattern) {
        // Spaces and bar lines take no time because the step counter is not advanced. Every other
        // character, '.' included, uses up one step.
        if (ch == ' ' || ch == '|') continue;
        float t = i * stepSeconds;
        if (ch == 'k') AddNote(out, kick, 150, 45, t, 0.11f, true);
        // The seed depends on the step, so hits differ from each other but come out the same in
        // every build.
        if (ch == 's') AddNote(out, snare, 4000, 2500, t, 0.09f, true, 31 + i);
        if (ch == 'h') AddNote(out, hat, 11000, 11000, t, 0.025f, true, 57 + i);
        ++i;
    }
}

std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += s + " ";
    return out;
}

}  // namespace

AudioClipRef MakeLobbyMusic() {
    // 8 bars of 4/4 at 120 beats a minute, in eighth-note steps: 16 seconds.
    const float step = 0.25f;
    auto s = Silence(64 * step);
    Voice lead{Wave::Square, 0.25f, 0.22f, 0.006f, 0.1f, 0.55f, 0.06f, 0.12f};
    AddMelody(
        s,
        "E5 - G5 - C6 - G5 - | A5 - G5 - E5 - C5 - | F5 - A5 - C6 - A5 - | G5 - - - D5 - - - |"
        "E5 - G5 - C6 - D6 - | E6 - D6 - C6 - A5 - | F5 - A5 - G5 - F5 - | D5 - E5 - D5 - B4 -",
        step, lead);
    Voice arp{Wave::Square, 0.125f, 0.08f, 0.004f, 0.05f, 0.4f, 0.04f};
    AddMelody(s,
              Repeat("C4 E4 G4 E4 C4 E4 G4 E4 A3 C4 E4 C4 A3 C4 E4 C4 F3 A3 C4 A3 F3 A3 C4 A3 "
                     "G3 B3 D4 B3 G3 B3 D4 B3",
                     2),
              step, arp);
    Voice bass{Wave::Triangle, 0.5f, 0.45f, 0.005f, 0.1f, 0.7f, 0.05f};
    AddMelody(s,
              Repeat("C3 - C3 - G2 - C3 - A2 - A2 - E2 - A2 - F2 - F2 - C3 - F2 - G2 - G2 - D3 - "
                     "G2 -",
                     2),
              step, bass);
    AddDrums(s, Repeat("k.h.s.h.k.h.s.hh", 8), step / 2, 0.5f);
    Normalize(s, 0.6f);
    SeamlessJoin(s);
    return MakeClip("music_lobby", s);
}

AudioClipRef MakeBattleMusic() {
    // 8 bars of 4/4 at 150 beats a minute, eighth-note steps: 12.8 seconds.
    const float step = 0.2f;
    auto s = Silence(64 * step);
    Voice lead{Wave::Square, 0.5f, 0.2f, 0.004f, 0.06f, 0.6f, 0.04f, 0.1f};
    AddMelody(
        s,
        "A4 - C5 - E5 - A5 - | F5 - E5 - C5 - A4 - | G4 - B4 - D5 - G5 - | E5 - - - B4 - - - |"
        "A5 - G5 - E5 - C5 - | F5 - A5 - G5 - F5 - | D5 - G5 - B5 - D6 - | B5 - G#5 - E5 - - -",
        step, lead);
    Voice echo{Wave::Square, 0.125f, 0.07f, 0.004f, 0.06f, 0.5f, 0.04f};
    AddMelody(s,
              ". A4 - C5 - E5 - A5 - F5 - E5 - C5 - A4 - G4 - B4 - D5 - G5 - E5 - - - B4 - - "
              "- A5 - G5 - E5 - C5 - F5 - A5 - G5 - F5 - D5 - G5 - B5 - D6 - B5 - G#5 - E5 - -",
              step, echo);
    Voice bass{Wave::Triangle, 0.5f, 0.5f, 0.004f, 0.06f, 0.7f, 0.03f};
    AddMelody(s,
              Repeat("A2 A2 A3 A2 A2 A2 A3 A2 F2 F2 F3 F2 F2 F2 F3 F2 G2 G2 G3 G2 G2 G2 G3 G2 "
                     "E2 E2 E3 E2 E2 E2 E3 E2",
                     2),
              step, bass);
    AddDrums(s, Repeat("khshkhshkhshkhsh", 4), step, 0.7f);
    Normalize(s, 0.6f);
    SeamlessJoin(s);
    return MakeClip("music_battle", s);
}

void BuildSounds(GameArt& art) {
    art.uiSounds = {Click(), TabClick(), Confirm(), BoxOpen(), Deny()};
    art.effectSounds = {MeleeHit(), BowShot(), MagicCast()};
    for (auto& c : art.uiSounds)
        art.Add(c);
    for (auto& c : art.effectSounds)
        art.Add(c);
}

}  // namespace pk::game
