/*
 * Builds and sends request frames, and checks incoming reply frames. TTransmitter collects the
 * payload, puts its checksum in the last byte and hands it to the line. TReceiver gathers reply
 * bytes, and TestRecData replaces a good reply with its bare payload for the dispatcher to decode.
 */
#include "protocol/frames.h"

#include "protocol/DetectorView.h"
#include "protocol/codec.h"

void TTransmitter::ClearTr()
{
    FMTR.clear();
    FCountTr = 0;
}

void TTransmitter::AddTr(Byte Value)
{
    FMTR.push_back(Value);
    FCountTr = Byte(FMTR.size());
}

void TTransmitter::SetCRC()
{
    // An empty buffer has no last byte to hold the checksum.
    if (FCountTr == 0)
        return;
    // The last byte is a placeholder: proc_cf_req sends addr, code and 0, so the sum covers addr
    // and code and replaces the 0.
    FMTR[FCountTr - 1] = GetCRCByte(FMTR.data(), FCountTr - 1);
}

void TTransmitter::SendTr(Byte WaitRecByte)
{
    FLine->SendFrame(frame::wrap(frame::kRequestStart, FMTR), WaitRecByte);
}

void TReceiver::ClearRe()
{
    FMRE.clear();
    FCountRe = 0;
}

bool TReceiver::AddRe(Byte Value)
{
    // Once full, further bytes are dropped and the count stays at kCapacity.
    if (FCountRe >= kCapacity)
        return false;
    FMRE.push_back(Value);
    FCountRe = std::int32_t(FMRE.size());
    return true;
}

Byte TReceiver::Getm_re(std::int32_t index) const
{
    // An out-of-range index reads as 0, so a decoder can read fixed positions of a short reply
    // without its own bounds check.
    return index >= 0 && index < FCountRe ? FMRE[std::size_t(index)] : 0;
}

int TestRecData(TReceiver& Receiver)
{
    const int L = Receiver.WaitByteCountDub();
    const Byte first = Receiver.Getm_re(0);
    // A refusal returns 3 before the length is checked, so a short refused reply still counts as
    // refused.
    if (first != frame::kReplyOk && first != frame::kReplyRefused)
        return 1;
    if (first == frame::kReplyRefused)
        return 3;
    // Bytes beyond the expected length L are ignored; byte L-1 must be the end marker.
    if (L == 0 || Receiver.CountRe() < L || Receiver.Getm_re(L - 1) != frame::kEnd)
        return 2;
    std::vector<Byte> payload;
    if (!frame::decodeDigits(Receiver.data(), L, payload))
        return 5;
    if (payload.empty() || GetCRCByte(payload.data(), int(payload.size()) - 1) != payload.back())
        return 4;
    payload.pop_back();
    // After this, Getm_re(0) is the first payload byte, which TranslateRec takes as the command
    // code.
    Receiver.ClearRe();
    for (Byte b : payload)
        Receiver.AddRe(b);
    return 0;
}
