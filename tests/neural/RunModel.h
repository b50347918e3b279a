#pragma once

#include "neural/dsp.h"

#include <vector>

// One mono block through the model: the output the model writes for `input`.
inline std::vector<float> run (neural::DSP& model, std::vector<float> input)
{
    std::vector<float> output (input.size());
    float* inputs[] = { input.data() };
    float* outputs[] = { output.data() };
    model.process (inputs, outputs, int (input.size()));
    return output;
}
