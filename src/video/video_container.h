#pragma once
// Recognises a whole video from its bytes: an MP4 whose top-level boxes, from "ftyp" on, fill the
// file exactly and hold a "moov", or a WebM/Matroska file whose segment fits in it. A web page, an
// empty file or a body cut short is none of these, so it is never kept or played as a video.
#include <string>

// Why the file is not a whole video; empty when it is one. Reads only the container's headers.
std::string VideoFileProblem(const std::string& path);
// Why a body sent with this content type cannot be a video (a web page); empty otherwise.
std::string VideoTypeProblem(const std::string& contentType);
