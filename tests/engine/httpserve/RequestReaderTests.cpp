/*
 * Feeds raw bytes to the request reader over a local socket pair and checks the heads it returns.
 * Each test writes everything first, usually closes the client's end, and only then reads, all on
 * one thread. A head that is complete comes back as a request; a closed peer, a malformed request
 * line or a head beyond the size limit gives an empty result.
 */
#include "engine/httpserve/RequestReader.h"
#include "engine/httpserve/SocketSend.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace {

using Engine::HttpServe::RequestReader;
using Engine::HttpServe::SendAll;

// Both ends of a real connected socket: the reader reads the server's end, the test writes
// the client's.
struct Connection {
  Connection() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  // A value of -1 marks an end that is already closed, so CloseClient and the destructor do not
  // close the same descriptor twice.
  ~Connection() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  // A copy would hold the same descriptors and close them a second time.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Send(const std::string& bytes) const { return SendAll(fds[1], bytes); }
  void CloseClient() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int Server() const { return fds[0]; }
  int fds[2] = {-1, -1};
};

TEST(RequestReader, ReadsPipelinedHeadsInTurnAndKeepsWhatFollows) {
  Connection connection;
  // Two heads in one write, the second split across writes.
  ASSERT_TRUE(connection.Send(
      "GET /a/b.zip?x=1 HTTP/1.1\r\nHost: h\r\nRaNgE:  bytes=0-9 \r\nX-Dup: one\r\nX-Dup: two\r\n\r\nHEAD /c "));
  ASSERT_TRUE(connection.Send("HTTP/1.0\r\nConnection: Close\r\nno colon here\r\n\r\n"));
  // Bytes already written stay readable after the close, so both heads still arrive and the third
  // read meets the end of the stream.
  connection.CloseClient();
  RequestReader reader(connection.Server(), 1024);

  auto first = reader.Next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Method, "GET");
  EXPECT_EQ(first->Target, "/a/b.zip?x=1");
  EXPECT_EQ(first->Version, "HTTP/1.1");
  EXPECT_EQ(first->Header("range"), "bytes=0-9");
  // Of two headers with the same name the later value is returned.
  EXPECT_EQ(first->Header("x-dup"), "two");
  EXPECT_EQ(first->Header("absent"), "");
  EXPECT_FALSE(first->AsksToClose());

  auto second = reader.Next();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Method, "HEAD");
  EXPECT_EQ(second->Target, "/c");
  EXPECT_EQ(second->Version, "HTTP/1.0");
  EXPECT_TRUE(second->AsksToClose());
  // Only Connection is counted: the line without a colon is dropped and does not spoil the head.
  EXPECT_EQ(second->Headers.size(), 1u);

  EXPECT_FALSE(reader.Next()) << "the peer closed";
}

TEST(RequestReader, EndsTheConnectionOnABrokenOrEndlessHead) {
  struct Case {
    const char* name;
    std::string bytes;
    bool closeClient;
  };
  const Case cases[] = {
      {"request line without version", "GET /a\r\n\r\n", true},
      {"request line of one word", "GET\r\n\r\n", true},
      {"head cut by the close", "GET /a HTTP/1.1\r\nHost: h\r\n", true},
      // The client stays open: without the limit the reader would wait for the rest (and the
      // test would hit its time-out).
      {"head past the limit", "GET /a HTTP/1.1\r\nX-Big: " + std::string(4096, 'x'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Connection connection;
    ASSERT_TRUE(connection.Send(c.bytes));
    if (c.closeClient) connection.CloseClient();
    // The limit is 1024 bytes, which the 4096 byte header passes before any blank line ends the
    // head.
    RequestReader reader(connection.Server(), 1024);
    EXPECT_FALSE(reader.Next());
  }
}

}  // namespace
