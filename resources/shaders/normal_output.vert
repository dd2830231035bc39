// Picture quads: the matrix places the quad, the texture coordinate passes on.
attribute highp vec4 vertex;
attribute mediump vec4 texCoord;
uniform mediump mat4 matrix;
varying mediump vec4 texc;

void main()
{
    gl_Position = matrix * vertex;
    texc = texCoord;
}
