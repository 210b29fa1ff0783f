#include "platform/gl/GlProgram.h"

namespace vz {

namespace {

// The picture pass: a quad over the whole viewport, texel for pixel when the viewport has the
// texture's size. uTopRowFirst turns the picture upright when its texture holds the top row at
// v = 0. The quad is two separate triangles, not a strip: Mesa's software renderer recognises such
// a pair as a rectangle and copies a texture drawn texel for pixel straight into the window: the
// idle menu's CPU time without sound fell by a fifth or more (measured in pairs).
constexpr const char* kPictureVertexShader = R"(uniform bool uTopRowFirst;
out vec2 vTexCoord;
void main() {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(0, 1), vec2(1, 0),
                                  vec2(1, 1));
  vec2 corner = corners[gl_VertexID];
  vTexCoord = vec2(corner.x, uTopRowFirst ? 1.0 - corner.y : corner.y);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kPictureFragmentShader = R"(uniform sampler2D uPicture;
in vec2 vTexCoord;
out vec4 fragColor;
void main() { fragColor = texture(uPicture, vTexCoord); }
)";

// Whether a shader compiled or a program linked (`status`); if not, the log in *error after
// `what`.
bool Built(GLuint object, GLenum status, void (*get)(GLuint, GLenum, GLint*),
           void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*), const char* what,
           std::string* error) {
  GLint ok = 0;
  get(object, status, &ok);
  if (ok) return true;
  char log[1024] = {};
  getLog(object, sizeof log, nullptr, log);
  *error = std::string(what) + log;
  return false;
}

GLuint CompileShader(GLenum kind, const std::string& source) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

}  // namespace

GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource,
                   std::string* error) {
  // Every question to the driver waits for it (in a browser, for the GPU's process and back):
  // the one question is whether the program linked, and only a failure asks where it failed.
  const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
  const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    if (Built(vs, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
              "shader does not compile: ", error) &&
        Built(fs, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
              "shader does not compile: ", error)) {
      Built(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog,
            "shader program does not link: ", error);
    }
    glDeleteProgram(program);
    program = 0;
  }
  glDeleteShader(vs);
  glDeleteShader(fs);
  return program;
}

TPicturePass::~TPicturePass() {
  glDeleteSamplers(1, &sampler_);
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

bool TPicturePass::Make(TRowOrder rows, std::string* error) {
  program_ = LinkProgram(std::string(kGlslHeader) + kPictureVertexShader,
                         std::string(kGlslHeader) + kPictureFragmentShader, error);
  if (program_ == 0) return false;
  // The row order is the pass's for good: given once, while nothing else uses the program.
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uTopRowFirst"), rows == TRowOrder::TopFirst);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glGenSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

void TPicturePass::Draw(GLuint texture, const TViewport& area, GLint filter) const {
  glViewport(area.X, area.Y, area.Width, area.Height);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, filter);
  glBindSampler(0, sampler_);
  glBindTexture(GL_TEXTURE_2D, texture);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

}  // namespace vz
