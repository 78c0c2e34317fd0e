#pragma once

// Algorithm ids of request and response bodies. In a request call -1 picks
// the default (gzip, DES under the default request key); in a response body
// -1 means the step was not applied.
constexpr int kAnaAlgDefault = -1;
constexpr int kAnaZipGzip = 2;
constexpr int kAnaEncryptDes = 1;
