/* Plays a steady sine into a JACK client's first two audio inputs, records its
   first two audio outputs and reports levels and xruns. Started and stopped by
   the end-to-end scripts; the server is chosen by JACK_DEFAULT_SERVER. */
#define _DEFAULT_SOURCE
#include <jack/jack.h>

#include <math.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* Sizes the port arrays, the interleaved frames and the WAV header alike. */
#define CHANNELS 2

static const double twoPi = 6.283185307179586476925;

/* Shared by main and the JACK callbacks. The atomics are what both sides use while the client
   runs; ports, buffer, capacity, step and amplitude are set before activation, and phase then
   belongs to process() alone. */
typedef struct
{
    jack_port_t* play[CHANNELS];
    jack_port_t* record[CHANNELS];
    float* recorded; /* interleaved, preallocated */
    size_t capacity; /* frames */
    atomic_size_t frames;
    atomic_int recording;
    atomic_int xruns;
    double phase, phaseStep;
    float amplitude;
} Probe;

/* Called by JACK for every cycle of n frames. It must not block, so it works only on memory
   prepared by main and talks to it through atomics. */
static int process (jack_nframes_t n, void* arg)
{
    Probe* p = arg;
    float* out[CHANNELS];
    const float* in[CHANNELS];
    for (int c = 0; c < CHANNELS; ++c)
    {
        /* Asked for in every cycle, since JACK does not promise the same buffer the next time. */
        out[c] = jack_port_get_buffer (p->play[c], n);
        in[c] = jack_port_get_buffer (p->record[c], n);
    }

    for (jack_nframes_t i = 0; i < n; ++i)
    {
        const float s = p->amplitude * (float) sin (p->phase);
        /* Wrapping keeps the phase small, so a long run loses no precision. At 1000 Hz and 48000
           frames a second it wraps every 48 frames. */
        p->phase = fmod (p->phase + p->phaseStep, twoPi);
        for (int c = 0; c < CHANNELS; ++c)
            out[c][i] = s;
    }

    /* The tone above plays whether or not this is set, so the target already hears it before the
       recording starts. */
    if (atomic_load (&p->recording))
    {
        size_t at = atomic_load (&p->frames);
        /* Stops at the capacity even in mid-cycle: with 500 frames left and n at 1024, 500 are
           kept and the rest dropped. */
        for (jack_nframes_t i = 0; i < n && at < p->capacity; ++i, ++at)
            for (int c = 0; c < CHANNELS; ++c)
                p->recorded[at * CHANNELS + (size_t) c] = in[c][i];
        /* Stored after the samples, so frames never counts one that is not yet written. */
        atomic_store (&p->frames, at);
    }
    return 0;
}

static int onXrun (void* arg)
{
    Probe* p = arg;
    /* Xruns outside the recording, such as those from making connections, are not counted. */
    if (atomic_load (&p->recording))
        atomic_fetch_add (&p->xruns, 1);
    return 0;
}

/* The target's audio ports of one direction, in registration order. */
static const char** targetPorts (jack_client_t* client, const char* target, unsigned long flags)
{
    char pattern[256];
    /* Anchored at the start and closed by the colon: "synth" finds "synth:in_1" but not
       "mysynth:in_1". The caller frees the list with jack_free. */
    snprintf (pattern, sizeof pattern, "^%s:", target);
    return jack_get_ports (client, pattern, JACK_DEFAULT_AUDIO_TYPE, flags);
}

static int countPorts (const char** ports)
{
    int n = 0;
    /* The list ends with a null entry, and a null list, which JACK gives when nothing matches,
       counts as 0. */
    while (ports != NULL && ports[n] != NULL)
        ++n;
    return n;
}

/* Sends the lowest byte first whatever the machine's own byte order, as WAV needs: 3 in two bytes
   becomes 03 00. */
static void putLittleEndian (FILE* f, unsigned v, int bytes)
{
    for (int i = 0; i < bytes; ++i, v >>= 8)
        fputc ((int) (v & 255u), f);
}
static void put32 (FILE* f, unsigned v) { putLittleEndian (f, v, 4); }
static void put16 (FILE* f, unsigned v) { putLittleEndian (f, v, 2); }

static int writeWav (const char* path, const float* data, size_t frames, unsigned rate)
{
    FILE* f = fopen (path, "wb");
    if (f == NULL)
        return 0;
    const unsigned bytes = (unsigned) (frames * CHANNELS * sizeof (float));
    /* The RIFF size counts all that follows it: 4 bytes for "WAVE", 24 for the format chunk and 8
       for the data chunk's header make 36, plus the samples. */
    fwrite ("RIFF", 1, 4, f); put32 (f, 36 + bytes); fwrite ("WAVE", 1, 4, f);
    /* Format 3 is IEEE float. Two channels of 4 bytes make 8 bytes a frame, so 48000 frames a
       second give 384000 bytes a second. */
    fwrite ("fmt ", 1, 4, f); put32 (f, 16); put16 (f, 3); put16 (f, CHANNELS);
    put32 (f, rate); put32 (f, rate * CHANNELS * 4); put16 (f, CHANNELS * 4); put16 (f, 32);
    fwrite ("data", 1, 4, f); put32 (f, bytes);
    const int ok = fwrite (data, sizeof (float), frames * CHANNELS, f) == frames * CHANNELS;
    /* The file is closed first, even after a short write, and a failure while closing counts as a
       failed write. */
    return fclose (f) == 0 && ok;
}

/* Level of one channel over the frames from from up to, but not including, to. An empty range or
   silence gives -200 instead of the logarithm of zero. */
static double rmsDb (const float* data, size_t from, size_t to, int channel)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double x = data[i * CHANNELS + (size_t) channel];
        sum += x * x;
    }
    const double rms = to > from ? sqrt (sum / (double) (to - from)) : 0.0;
    return rms > 1e-10 ? 20.0 * log10 (rms) : -200.0;
}

static void usage (void)
{
    fprintf (stderr,
             "usage: jack-probe --target CLIENT [--tone HZ] [--level DBFS] [--seconds S]\n"
             "                  [--measure S] [--wait S] [--record FILE.wav]\n");
}

int main (int argc, char** argv)
{
    const char* target = NULL;
    const char* recordPath = NULL;
    double hz = 1000.0, levelDb = -12.0, seconds = 4.0, measure = 1.0, waitSeconds = 20.0;

    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : NULL;
        /* Every option takes a value, so a last argument on its own is an error. */
        if (v == NULL) { usage(); return 2; }
        if (strcmp (a, "--target") == 0) target = v;
        else if (strcmp (a, "--tone") == 0) hz = atof (v);
        else if (strcmp (a, "--level") == 0) levelDb = atof (v);
        else if (strcmp (a, "--seconds") == 0) seconds = atof (v);
        else if (strcmp (a, "--measure") == 0) measure = atof (v);
        else if (strcmp (a, "--wait") == 0) waitSeconds = atof (v);
        else if (strcmp (a, "--record") == 0) recordPath = v;
        else { usage(); return 2; }
        ++i;
    }
    /* The measured stretch is the end of the recording and so cannot be longer than it. */
    if (target == NULL || seconds <= 0.0 || measure <= 0.0 || measure > seconds || hz <= 0.0)
    {
        usage();
        return 2;
    }

    jack_status_t status;
    /* Joins a running server only; without this flag JACK might start one of its own. */
    jack_client_t* client = jack_client_open ("zem-probe", JackNoStartServer, &status);
    if (client == NULL)
    {
        fprintf (stderr, "jack-probe: no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }

    const unsigned rate = jack_get_sample_rate (client);
    /* Static storage starts at zero, so the counters, the recording flag and the phase need no
       setting up. */
    static Probe probe;
    /* 4 seconds at 48000 Hz are 192000 frames, or 384000 floats for both channels. */
    probe.capacity = (size_t) (seconds * rate);
    probe.recorded = calloc (probe.capacity * CHANNELS, sizeof (float));
    probe.phaseStep = twoPi * hz / rate;
    /* Converts decibels to a peak value: -12 gives about 0.251. */
    probe.amplitude = (float) pow (10.0, levelDb / 20.0);
    if (probe.recorded == NULL)
    {
        fprintf (stderr, "jack-probe: out of memory\n");
        jack_client_close (client);
        return 1;
    }

    for (int c = 0; c < CHANNELS; ++c)
    {
        char name[32];
        snprintf (name, sizeof name, "play_%d", c + 1);
        /* The directions are seen from this client: play ports are outputs that feed the target's
           inputs, and record ports are inputs. */
        probe.play[c] = jack_port_register (client, name, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        snprintf (name, sizeof name, "record_%d", c + 1);
        probe.record[c] = jack_port_register (client, name, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (probe.play[c] == NULL || probe.record[c] == NULL)
        {
            fprintf (stderr, "jack-probe: cannot register ports\n");
            jack_client_close (client);
            return 1;
        }
    }

    /* Both callbacks must be in place before activation, as JACK may call them from then on. Ports
       can be connected only once the client is active. */
    jack_set_process_callback (client, process, &probe);
    jack_set_xrun_callback (client, onXrun, &probe);
    if (jack_activate (client) != 0)
    {
        fprintf (stderr, "jack-probe: cannot activate\n");
        jack_client_close (client);
        return 1;
    }

    const char** ins = NULL;
    const char** outs = NULL;
    /* The target may still be starting, so its ports are looked up every 0.1 s until both
       directions have enough. */
    for (double waited = 0.0; waited < waitSeconds; waited += 0.1)
    {
        ins = targetPorts (client, target, JackPortIsInput);
        outs = targetPorts (client, target, JackPortIsOutput);
        if (countPorts (ins) >= CHANNELS && countPorts (outs) >= CHANNELS)
            break;
        jack_free (ins);
        jack_free (outs);
        /* Cleared after freeing, so a null ins after the loop means that the wait ran out. */
        ins = outs = NULL;
        usleep (100000);
    }
    if (ins == NULL)
    {
        fprintf (stderr, "jack-probe: %s has no two audio inputs and outputs after %.0f s\n", target, waitSeconds);
        jack_client_close (client);
        return 1;
    }

    int failed = 0;
    for (int c = 0; c < CHANNELS; ++c)
    {
        /* Only our signal may reach the target: drop whatever else feeds it. */
        const char** feeding = jack_port_get_all_connections (client, jack_port_by_name (client, ins[c]));
        for (int k = 0; feeding != NULL && feeding[k] != NULL; ++k)
            jack_disconnect (client, feeding[k], ins[c]);
        jack_free (feeding);

        /* Collects failures instead of stopping, so each pair is tried and printed before the run
           gives up. */
        failed |= jack_connect (client, jack_port_name (probe.play[c]), ins[c]) != 0;
        failed |= jack_connect (client, outs[c], jack_port_name (probe.record[c])) != 0;
        printf ("connected %s -> %s, %s -> %s\n", jack_port_name (probe.play[c]), ins[c], outs[c], jack_port_name (probe.record[c]));
    }
    jack_free (ins);
    jack_free (outs);
    if (failed)
    {
        fprintf (stderr, "jack-probe: cannot connect to %s\n", target);
        jack_client_close (client);
        return 1;
    }

    usleep (500000); /* the graph settles after the new connections */
    atomic_store (&probe.recording, 1);
    /* Leaves room for a slow server but does not wait forever: 4 seconds of recording may take
       about 17. */
    const double limit = seconds * 3.0 + 5.0;
    for (double waited = 0.0; atomic_load (&probe.frames) < probe.capacity && waited < limit; waited += 0.05)
        usleep (50000);
    atomic_store (&probe.recording, 0);

    /* Once the client is inactive process() no longer runs, and the buffer can be read and later
       freed. */
    jack_deactivate (client);
    jack_client_close (client);

    const size_t frames = atomic_load (&probe.frames);
    /* The last measure seconds: of 192000 frames at 48000 Hz, 1 second starts at 144000. A shorter
       recording is measured whole. */
    const size_t from = frames > (size_t) (measure * rate) ? frames - (size_t) (measure * rate) : 0;
    printf ("rate=%u frames=%zu xruns=%d\n", rate, frames, atomic_load (&probe.xruns));
    /* The input level is worked out, not measured: a sine's RMS is its peak over the square root
       of 2, so a -12 dB peak reads about -15.01. */
    printf ("in_rms_db=%.3f out_rms_db_1=%.3f out_rms_db_2=%.3f\n",
            20.0 * log10 (probe.amplitude / sqrt (2.0)),
            rmsDb (probe.recorded, from, frames, 0), rmsDb (probe.recorded, from, frames, 1));

    if (recordPath != NULL && ! writeWav (recordPath, probe.recorded, frames, rate))
    {
        fprintf (stderr, "jack-probe: cannot write %s\n", recordPath);
        failed = 1;
    }
    free (probe.recorded);

    /* Tested last, so the levels and the file of a short recording are still there to look at, but
       the run fails. */
    if (frames < probe.capacity)
    {
        fprintf (stderr, "jack-probe: only %zu of %zu frames arrived\n", frames, probe.capacity);
        return 1;
    }
    return failed;
}
