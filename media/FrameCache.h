#pragma once

#include <map>

struct AVFrame;

// Decoded pictures of one camera kept by frame number, so that stepping
// back through a group of pictures costs a conversion rather than a decode
// from its key frame. It holds references to the decoder's own YUV
// buffers, not copies. When full, the picture farthest from the one shown
// goes first, and any after it before those behind it: stepping forward
// reads on cheaply while stepping back needs the whole chain, so pictures
// after the shown one only take the room that is left. One thread at a
// time.
class FrameCache
{
public:
    explicit FrameCache(int capacity = 0) : m_capacity(capacity) {}
    ~FrameCache() { clear(); }
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;

    // Lowers or raises the bound; pictures beyond it go at once.
    void setCapacity(int frames);
    int capacity() const { return m_capacity; }
    // The frame shown, from which distances are counted.
    void setAnchor(int frame);
    // Keeps a reference to picture as frame (replacing one kept before);
    // nothing when it would be the first to go.
    void put(int frame, const AVFrame* picture);
    // Null when the frame is not kept.
    const AVFrame* find(int frame) const;
    bool contains(int frame) const { return find(frame) != nullptr; }
    int size() const { return static_cast<int>(m_frames.size()); }
    void clear();

private:
    using Frames = std::map<int, AVFrame*>;
    int distance(int frame) const;
    Frames::iterator farthest();
    void evictTo(int frames);

    Frames m_frames;
    int m_capacity;
    int m_anchor = 0;
};
