// Fisheye dewarping, vertex stage. The quad covers the clip space; the aspect
// transformation turns its corners into points of the virtual camera's image
// plane, with the shorter side of the tile spanning -1 to 1.
attribute highp vec4 vertex;
uniform highp mat4 aspectRatioTransformation;
varying highp vec2 viewPoint;

void main()
{
    gl_Position = vertex;
    viewPoint = (aspectRatioTransformation * vertex).xy;
}
