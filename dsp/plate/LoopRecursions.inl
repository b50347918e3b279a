// Member definitions of DattorroPlate, included once, in the middle of
// DattorroPlate.cpp: the loop and output recursions, one copy for SSE2 and a
// plain one, in a file of their own. They are not a header: each per-CPU copy
// of the plate's runs in that one source must inline them.

// The remaining recursions, sample by sample and side by side so their chains
// of dependent operations overlap: damping, lift and glow in both tank halves,
// and the output's DC blocker, followed by the width.
#if LUMIVELLE_SSE2
// Left and right in lanes 0 and 1 of one vector: the same single-precision
// operations in the same order as the scalar loop below, for about half the
// instructions, which is what this loop is limited by.
void DattorroPlate::runLoopAndOutputRecursions (LoopState& s, Run& run, float* left, float* right,
                                                int length) const noexcept
{
    const auto pair = [] (float l, float r)
    {
        return _mm_setr_ps (l, r, 0.0f, 0.0f);
    };
    const auto lanes = [] (const float& l, const float& r)
    {
        return _mm_unpacklo_ps (_mm_load_ss (&l), _mm_load_ss (&r));
    };

    const __m128 liftCoefficients = _mm_set1_ps (liftCoefficient), liftAmounts = _mm_set1_ps (liftAmount);
    const __m128 glowCoefficients = _mm_set1_ps (glowCoefficient), glowAmounts = _mm_set1_ps (glowAmount);
    const __m128 dc = _mm_set1_ps (dcCoefficient);
    const float stereoWidth = width;

    __m128 damp = pair (s.dampLeft, s.dampRight), lift = pair (s.liftLeft, s.liftRight);
    __m128 glow = pair (s.glowLeft, s.glowRight);
    __m128 dcOut = pair (s.dcOutLeft, s.dcOutRight), dcIn = pair (s.dcInLeft, s.dcInRight);

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        // Damping, lift and glow of both tank halves.
        const __m128 damping = _mm_set1_ps (run.damping[i]);
        const __m128 tankGain = _mm_set1_ps (run.tankGain[i]);
        damp = _mm_add_ps (damp, _mm_mul_ps (damping, _mm_sub_ps (lanes (run.leftLoop[i], run.rightLoop[i]), damp)));
        __m128 v = _mm_mul_ps (damp, tankGain);
        lift = _mm_add_ps (lift, _mm_mul_ps (liftCoefficients, _mm_sub_ps (v, lift)));
        v = _mm_sub_ps (v, _mm_mul_ps (liftAmounts, lift));
        glow = _mm_add_ps (glow, _mm_mul_ps (glowCoefficients, _mm_sub_ps (v, glow)));
        v = _mm_sub_ps (v, _mm_mul_ps (glowAmounts, _mm_sub_ps (v, glow)));
        _mm_store_ss (&run.leftLoop[i], v);
        _mm_store_ss (&run.rightLoop[i], _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));

        // DC blockers of both outputs.
        const __m128 x = lanes (run.leftMain[i], run.rightMain[i]);
        const __m128 y = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (dc, dcOut), x), dcIn);
        dcOut = y;
        dcIn = x;

        // left and right may be one channel: it ends with mid - side.
        const float yL = _mm_cvtss_f32 (y);
        const float yR = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (1, 1, 1, 1)));
        const float mid = 0.5f * (yL + yR);
        const float side = 0.5f * (yL - yR) * stereoWidth;
        left[i] = mid + side;
        right[i] = mid - side;
    }

    const auto store = [] (__m128 v, float& l, float& r)
    {
        alignas (16) float values[4];
        _mm_store_ps (values, v);
        l = values[0];
        r = values[1];
    };
    store (damp, s.dampLeft, s.dampRight);
    store (lift, s.liftLeft, s.liftRight);
    store (glow, s.glowLeft, s.glowRight);
    store (dcOut, s.dcOutLeft, s.dcOutRight);
    store (dcIn, s.dcInLeft, s.dcInRight);
}
#else
void DattorroPlate::runLoopAndOutputRecursions (LoopState& s, Run& run, float* left, float* right,
                                                int length) const noexcept
{
    const LoopFilterSettings loop { liftCoefficient, liftAmount, glowCoefficient, glowAmount };
    const float dc = dcCoefficient, stereoWidth = width;
    LoopFilterState leftFilters { s.dampLeft, s.liftLeft, s.glowLeft };
    LoopFilterState rightFilters { s.dampRight, s.liftRight, s.glowRight };
    float dcOutLeft = s.dcOutLeft, dcOutRight = s.dcOutRight, dcInLeft = s.dcInLeft, dcInRight = s.dcInRight;

    for (size_t i = 0; i < (size_t) length; ++i)
    {
        run.leftLoop[i] = loopFilter (run.leftLoop[i], run.damping[i], run.tankGain[i], leftFilters, loop);
        run.rightLoop[i] = loopFilter (run.rightLoop[i], run.damping[i], run.tankGain[i], rightFilters, loop);

        const float xL = run.leftMain[i];
        const float xR = run.rightMain[i];
        const float yL = dc * dcOutLeft + xL - dcInLeft;
        const float yR = dc * dcOutRight + xR - dcInRight;
        dcOutLeft = yL;
        dcOutRight = yR;
        dcInLeft = xL;
        dcInRight = xR;

        // left and right may be one channel: it ends with mid - side.
        const float mid = 0.5f * (yL + yR);
        const float side = 0.5f * (yL - yR) * stereoWidth;
        left[i] = mid + side;
        right[i] = mid - side;
    }

    s.dampLeft = leftFilters.damp;
    s.liftLeft = leftFilters.lift;
    s.glowLeft = leftFilters.glow;
    s.dampRight = rightFilters.damp;
    s.liftRight = rightFilters.lift;
    s.glowRight = rightFilters.glow;
    s.dcOutLeft = dcOutLeft;
    s.dcOutRight = dcOutRight;
    s.dcInLeft = dcInLeft;
    s.dcInRight = dcInRight;
}
#endif
