// A JACK client that plays a short noise burst into another client's inputs
// and records what comes back from its outputs, then checks that what came
// back is the burst reverberated: silence before it, the burst itself, and a
// tail that goes on well after the burst ended and decays.
//
//   jack-probe CLIENT     (the server is JACK_DEFAULT_SERVER's)
//
// Exit status 0 when the return is reverberated, 1 when not, 2 when the
// server or the client's ports cannot be reached in time.

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Times are in seconds; at 48 kHz the burst covers frames 24000 to 26399 and 144000 frames are
// recorded per channel.
constexpr double burstStart = 0.5, burstLength = 0.05, recordSeconds = 3.0;
constexpr int channels = 2;

// Shared between main and the JACK process thread; frames is the only field main reads while the
// client runs, which is why it is atomic.
struct Probe
{
    jack_client_t* client = nullptr;
    jack_port_t* outputs[channels] {};
    jack_port_t* inputs[channels] {};
    std::vector<float> recorded[channels];
    std::atomic<std::size_t> frames { 0 };
    // Fixed seed, so every run plays the same burst.
    std::uint32_t noise = 12345;
    double rate = 48000.0;
};

float nextNoise (std::uint32_t& state)
{
    // Linear congruential step that wraps modulo 2^32 through unsigned overflow; the top 24 bits
    // are scaled into [-0.5, 0.5).
    state = state * 1664525u + 1013904223u;
    return (float) (state >> 8) / (float) (1u << 24) - 0.5f;
}

// JACK process callback: places burst samples by absolute frame index, so the burst starts at the
// same moment whatever the period size. It records the inputs until the buffers are full; after
// that it keeps outputting silence and discards the input.
int process (jack_nframes_t count, void* context)
{
    auto& probe = *static_cast<Probe*> (context);
    const auto start = probe.frames.load();
    const auto first = (std::size_t) (burstStart * probe.rate), last = first + (std::size_t) (burstLength * probe.rate);
    float* out[channels];
    const float* in[channels];
    for (int c = 0; c < channels; ++c)
    {
        // Buffers are fetched every cycle because JACK only guarantees them for the current call.
        out[c] = static_cast<float*> (jack_port_get_buffer (probe.outputs[c], count));
        in[c] = static_cast<const float*> (jack_port_get_buffer (probe.inputs[c], count));
    }
    for (jack_nframes_t i = 0; i < count; ++i)
    {
        const auto n = start + i;
        const float sample = n >= first && n < last ? nextNoise (probe.noise) : 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            out[c][i] = sample;
            if (n < probe.recorded[c].size())
                probe.recorded[c][n] = in[c][i];
        }
    }
    // Stored only after this period's samples are recorded, so once main sees frames at or past
    // the buffer size the recording is complete.
    probe.frames = start + count;
    return 0;
}

// Mean-square level of both channels over a time window, in dB, with the window clipped to the
// recording. The tiny floor keeps silence finite: an all-zero window gives -300 dB.
double levelDb (const Probe& probe, double from, double to)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (const auto& channel : probe.recorded)
        for (auto n = (std::size_t) (from * probe.rate); n < (std::size_t) (to * probe.rate) && n < channel.size();
             ++n, ++count)
            sum += (double) channel[n] * channel[n];
    return 10.0 * std::log10 (sum / (double) std::max<std::size_t> (count, 1) + 1.0e-30);
}

// Expects the target client to name its ports in_1, in_2, out_1 and out_2, and gives up at the
// first connection that fails.
bool connectPorts (Probe& probe, const std::string& target)
{
    for (int c = 0; c < channels; ++c)
    {
        const auto index = std::to_string (c + 1);
        if (jack_connect (probe.client, jack_port_name (probe.outputs[c]), (target + ":in_" + index).c_str()) != 0
            || jack_connect (probe.client, (target + ":out_" + index).c_str(), jack_port_name (probe.inputs[c])) != 0)
            return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: jack-probe CLIENT\n");
        return 2;
    }
    Probe probe;
    jack_status_t status {};
    // JackNoStartServer makes a missing server an exit status of 2 instead of launching one.
    probe.client = jack_client_open ("lumivelle-probe", JackNoStartServer, &status);
    if (probe.client == nullptr)
    {
        std::fprintf (stderr, "jack-probe: no JACK server to connect to\n");
        return 2;
    }
    probe.rate = jack_get_sample_rate (probe.client);
    for (int c = 0; c < channels; ++c)
    {
        const auto index = std::to_string (c + 1);
        probe.outputs[c] =
            jack_port_register (probe.client, ("out_" + index).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        probe.inputs[c] =
            jack_port_register (probe.client, ("in_" + index).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        // Preallocated here so the process thread only writes into the buffers and never
        // allocates.
        probe.recorded[c].assign ((std::size_t) (recordSeconds * probe.rate), 0.0f);
    }
    jack_set_process_callback (probe.client, process, &probe);
    // Connected before the clock starts, so the burst meets the plug-in.
    if (jack_activate (probe.client) != 0 || ! connectPorts (probe, argv[1]))
    {
        std::fprintf (stderr, "jack-probe: cannot connect to %s's ports\n", argv[1]);
        jack_client_close (probe.client);
        return 2;
    }
    // Discards frames counted while the ports were being connected, so the half second of leading
    // silence is measured from the moment of connection.
    probe.frames = 0;

    // Allows ten seconds beyond the recording length before a slow or stalled server counts as
    // stopped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (recordSeconds + 10.0);
    while (probe.frames < probe.recorded[0].size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    jack_deactivate (probe.client);
    jack_client_close (probe.client);
    if (probe.frames < probe.recorded[0].size())
    {
        std::fprintf (stderr, "jack-probe: the server stopped running the probe\n");
        return 2;
    }

    // The windows are: up to 50 ms before the burst; 100 ms from its start; 350 to 850 ms after
    // its start, which is 300 ms after it ends; and 2.3 to 2.8 s.
    const double before = levelDb (probe, 0.0, burstStart - 0.05),
                 burst = levelDb (probe, burstStart, burstStart + 0.1),
                 tail = levelDb (probe, burstStart + 0.35, burstStart + 0.85), late = levelDb (probe, 2.3, 2.8);
    std::printf ("before the burst %.1f dB, burst %.1f dB, tail from 300 ms after it %.1f dB, at 2.3 s %.1f dB\n",
                 before, burst, tail, late);
    // Requires near silence before the burst, an audible burst, a tail still above -70 dB, and a
    // late level at least 3 dB under the tail to show decay.
    const bool reverberated = before < -90.0 && burst > -40.0 && tail > -70.0 && late < tail - 3.0;
    std::printf ("%s\n",
                 reverberated ? "the return is the burst reverberated" : "the return is not a reverberated burst");
    return reverberated ? 0 : 1;
}
