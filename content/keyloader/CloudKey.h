#pragma once
// A data asset with the access data of a cloud object store, each field Base64 text. The game
// ships none: the asset is empty unless an author fills it, and nothing logs its values.
#include "engine/json/JsonRecord.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace Halfday {

class CloudKeyFormatError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

struct CloudKey {
  std::string m_BucketName;
  std::string m_AwsAccessKey;
  std::string m_AwsSecrentKey;

  static void DescribeFields(Engine::Json::RecordFields<CloudKey>& f) {
    f.Add("m_BucketName", &CloudKey::m_BucketName)
        .Add("m_AwsAccessKey", &CloudKey::m_AwsAccessKey)
        .Add("m_AwsSecrentKey", &CloudKey::m_AwsSecrentKey);
  }

  std::string BucketName() const { return Decrypt(m_BucketName); }
  std::string AWSAccessKey() const { return Decrypt(m_AwsAccessKey); }
  std::string AWSSecretKey() const { return Decrypt(m_AwsSecrentKey); }

  // Base64 text to the ASCII text it encodes. Throws CloudKeyFormatError (which never quotes
  // the text) when it is not Base64 or does not decode to ASCII.
  static std::string Decrypt(std::string_view base64);
};

}  // namespace Halfday
