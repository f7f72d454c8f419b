/*
 * Checks the audio block queue, which holds sample blocks each tagged with a rate, refuses pushes
 * beyond its capacity, and counts refusals and its peak size. Reads take bytes across blocks in
 * order but stop where a block of another rate begins.
 */
#include "audio/AudioBlockQueue.h"

#include <gtest/gtest.h>

TEST(AudioBlockQueue, HoldsAtMostSixteenBlocksAndRefusesTheSeventeenth)
{
    AudioBlockQueue queue;
    // Capacity is sixteen, as the size and peak checks below confirm.
    for (int i = 0; i < AudioBlockQueue::Capacity; ++i)
        EXPECT_TRUE(queue.push({QByteArray(4, char(i)), 8000})) << i;
    EXPECT_FALSE(queue.push({QByteArray(4, 'x'), 8000}));
    EXPECT_EQ(queue.size(), 16);
    EXPECT_EQ(queue.peakSize(), 16);
    EXPECT_EQ(queue.refused(), 1);

    // One block played out makes room for one more.
    char out[4];
    // Block 0 was filled with char(0), so reading its four bytes returns zeros and removes the
    // whole block.
    EXPECT_EQ(queue.read(out, 4, 8000), 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(queue.size(), 15);
    EXPECT_TRUE(queue.push({QByteArray(4, 'y'), 8000}));
    // The size only returned to sixteen and never went above it, so the peak stays sixteen.
    EXPECT_EQ(queue.peakSize(), 16);
}

TEST(AudioBlockQueue, BlocksPlayInOrderAcrossReadsAndStopAtAnotherRate)
{
    AudioBlockQueue queue;
    ASSERT_TRUE(queue.push({QByteArray("abcdef"), 8000}));
    ASSERT_TRUE(queue.push({QByteArray("gh"), 8000}));
    ASSERT_TRUE(queue.push({QByteArray("IJKL"), 22050}));
    char out[16] = {};
    EXPECT_EQ(queue.read(out, 4, 8000), 4);
    EXPECT_EQ(QByteArray(out, 4), "abcd");
    EXPECT_EQ(queue.size(), 3); // the first block is not played out yet
    // Sixteen bytes were asked for but only four come back: "ef" left from the six-byte first
    // block, then "gh". The read stops at the 22050 block.
    EXPECT_EQ(queue.read(out, 16, 8000), 4);
    EXPECT_EQ(QByteArray(out, 4), "efgh");
    EXPECT_EQ(queue.size(), 1);
    EXPECT_EQ(queue.frontRate(), 22050);
    // A read at 8000 takes nothing from a 22050 block; only a read at its own rate drains it.
    EXPECT_EQ(queue.read(out, 16, 8000), 0);
    EXPECT_EQ(queue.read(out, 16, 22050), 4);
    // An empty queue reports a front rate of 0.
    EXPECT_EQ(queue.frontRate(), 0);
}
