#pragma once

namespace neural
{
// Channel counts above this are refused: no tone model needs more, and a
// hostile model file must not be able to make the loader allocate millions
// of per-channel histories.
constexpr int MAX_CHANNELS = 64;

// Polymorphic base of every model built from a model file. The owner drives
// it with Reset/prewarm when audio is prepared and process once per block.
class DSP
{
public:
    DSP (int in_channels, int out_channels, double expected_sample_rate);
    virtual ~DSP() = default;

    DSP (const DSP&) = delete;
    DSP& operator= (const DSP&) = delete;

    // Feeds PrewarmSamples() of silence through the model so that its first
    // real block starts from a settled state.
    virtual void prewarm();
    // Default: channel-wise pass-through, extra outputs silent.
    virtual void process (float** input, float** output, int num_frames);
    // Does not clear the input history.
    virtual void Reset (double sample_rate, int max_buffer_size);
    // Forgets every past input, as if the model had only ever heard silence.
    // Never allocates.
    virtual void ClearHistory() noexcept {}
    virtual int PrewarmSamples() { return 0; }
    virtual void SetMaxBufferSize (int max_buffer_size);

    double GetLoudness() const;
    void SetLoudness (double loudness);
    bool HasLoudness() const { return _has_loudness; }

    void SetInputLevel (double input_level);
    void SetOutputLevel (double output_level);
    bool HasInputLevel() const { return _has_input_level; }
    bool HasOutputLevel() const { return _has_output_level; }
    double GetInputLevel() const { return static_cast<double> (_input_level); }
    double GetOutputLevel() const { return static_cast<double> (_output_level); }

    int NumInputChannels() const { return _in_channels; }
    int NumOutputChannels() const { return _out_channels; }
    double GetExpectedSampleRate() const { return _expected_sample_rate; }

protected:
    bool _has_loudness = false;
    double _loudness = 0.0;
    double _expected_sample_rate;
    bool _have_external_sample_rate = false;
    double _external_sample_rate = -1.0;
    int _max_buffer_size = 0;
    const int _in_channels;
    const int _out_channels;

private:
    bool _has_input_level = false;
    float _input_level = 0.0f;
    bool _has_output_level = false;
    float _output_level = 0.0f;
};
} // namespace neural
