#pragma once

// Request commands.
constexpr int kAnaCmdStrategyQuery = 0;
constexpr int kAnaCmdUpload = 4;
constexpr int kAnaCmdRealTimeEvents = 11;

// Response commands; any other is looked up in the payload registry.
constexpr int kAnaCmdSecurityStrategy = 7;
constexpr int kAnaCmdUploadStrategy = 8;
constexpr int kAnaCmdMix = 10;

// Payload keys of mixed packages and of the registry.
constexpr int kAnaKeyEventRecord = 1;
constexpr int kAnaKeySpeedMonitor = 2;
constexpr int kAnaKeyExceptionUpload = 3;
constexpr int kAnaKeySecurityStrategy = 7;
constexpr int kAnaKeyUploadStrategy = 8;
constexpr int kAnaKeySpeedMonitorSource = 9;

// Module switches of the upload strategy.
constexpr int kAnaModuleEventRecord = 1;
constexpr int kAnaModuleSpeedTrack = 2;
constexpr int kAnaModuleCrashReport = 3;
